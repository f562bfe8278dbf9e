/*
 * Builds a GL program from two shader sources and remembers where its uniforms are. Each stage is
 * compiled on its own, then both are linked, and a failure at either step deletes the GL objects
 * made so far and throws with the driver's log. Uniform locations are looked up on first use and
 * kept, which holds because a program is never linked again after construction.
 */
#include "app/render/gl_shader.h"

#include "app/render/asset_locator.h"
#include "app/render/gl_error.h"

#include <utility>

namespace qv {

namespace {

// Shaders and programs have separate query functions, hence the flag. The reported length counts
// the terminating NUL, so a log ending in a newline and a NUL loses both below. An empty log
// becomes "no log", so the error message never ends in nothing.
std::string infoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    if (isProgram) {
      glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
      glGetShaderInfoLog(object, length, nullptr, log.data());
    }
  }
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log.empty() ? "no log" : log;
}

// Returns a shader the caller must delete. On failure it deletes the shader itself before
// throwing.
GLuint compile(GLenum stage, std::string_view source, const std::string& label) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  // The length is passed explicitly because a string_view need not end in a NUL.
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log has to be fetched first, as it goes away with the shader.
    const std::string log = infoLog(shader, false);
    glDeleteShader(shader);
    throw GlError(std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader of " + label +
                  " does not compile: " + log);
  }
  return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string label)
    : label_(std::move(label)) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, label_);
  GLuint fragment = 0;
  // The vertex shader is a bare handle, so it would leak if the fragment stage threw past it.
  try {
    fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, label_);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  // Deleting an attached shader only marks it: GL keeps it until the program goes, so the program
  // then owns both.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = infoLog(program_, true);
    // The destructor does not run after a throw from here, so the program is deleted now, once its
    // log has been read.
    glDeleteProgram(program_);
    program_ = 0;
    throw GlError("shader program " + label_ + " does not link: " + log);
  }
}

// The label joins both names, so a link error points at the pair of files.
ShaderProgram ShaderProgram::fromAssets(const AssetLocator& assets, std::string_view vertexName,
                                        std::string_view fragmentName) {
  return ShaderProgram(assets.readText(vertexName), assets.readText(fragmentName),
                       std::string(vertexName) + " + " + std::string(fragmentName));
}

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : program_(std::exchange(other.program_, 0)),
      label_(std::move(other.label_)),
      locations_(std::move(other.locations_)) {}

// The cached locations mean something only for the program they came from, so they move with it.
// The old program is deleted before its handle is overwritten.
ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
  if (this != &other) {
    if (program_) glDeleteProgram(program_);
    program_ = std::exchange(other.program_, 0);
    label_ = std::move(other.label_);
    locations_ = std::move(other.locations_);
  }
  return *this;
}

GLint ShaderProgram::location(const std::string& name) const {
  const auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  const GLint where = glGetUniformLocation(program_, name.c_str());
  // A result of -1 is cached too, so a uniform the program lacks costs one driver query, not one a
  // frame.
  locations_.emplace(name, where);
  return where;
}

}  // namespace qv
