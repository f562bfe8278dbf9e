#pragma once
// A linked GLSL program with cached uniform setters. Move-only; the GL
// program is deleted with it. Needs a current GL context.

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace qv {

class AssetLocator;

class ShaderProgram {
 public:
  // Compiles and links; throws GlError naming `label` with the compiler's log.
  ShaderProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string label);
  // Sources read from the asset folder (e.g. "shaders/terrain.frag"); throws
  // AssetError for a missing file, GlError for a bad one.
  static ShaderProgram fromAssets(const AssetLocator& assets, std::string_view vertexName,
                                  std::string_view fragmentName);
  ~ShaderProgram();
  ShaderProgram(ShaderProgram&& other) noexcept;
  ShaderProgram& operator=(ShaderProgram&& other) noexcept;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void use() const { glUseProgram(program_); }
  GLuint id() const { return program_; }

  // -1 when the program has no such active uniform (the compiler drops unused
  // ones); setting it is then a no-op, as GL defines.
  GLint location(const std::string& name) const;

  // The program must be in use.
  void set(const std::string& name, float value) const { glUniform1f(location(name), value); }
  void set(const std::string& name, int value) const { glUniform1i(location(name), value); }
  void set(const std::string& name, float x, float y) const { glUniform2f(location(name), x, y); }
  void set(const std::string& name, float x, float y, float z, float w) const {
    glUniform4f(location(name), x, y, z, w);
  }

 private:
  GLuint program_ = 0;
  std::string label_;
  mutable std::unordered_map<std::string, GLint> locations_;
};

}  // namespace qv
