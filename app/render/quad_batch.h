#pragma once
// Textured quads collected on the CPU and drawn with one call per texture:
// the overview picture at far zoom, the minimap and the sprite batch.

#include "app/render/gl_shader.h"
#include "app/render/gl_texture.h"
#include "app/render/gl_vertex_buffer.h"
#include "app/render/iso.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

class AssetLocator;
class IsoCamera;

// World to clip space for the camera: clip = world * (x, y) + (z, w).
std::array<float, 4> clipTransform(const IsoCamera& camera);

struct QuadVertex {
  float x, y;                    // world units
  float u, v;                    // texture coordinates, 0 to 1
  std::array<std::uint8_t, 4> colour;  // premultiplied R, G, B, A
};

class QuadBatch {
 public:
  // Loads shaders/quad.vert and shaders/quad.frag.
  explicit QuadBatch(const AssetLocator& assets);

  void clear() { vertices_.clear(); }
  // `world` is where the texture rectangle `uv` lands; the texel colours are
  // multiplied by `argb` (0xFFFFFFFF draws them unchanged).
  void addRect(const RectD& world, const RectD& uv, std::uint32_t argb);
  std::size_t quadCount() const { return vertices_.size() / 6; }

  // Draws every quad added since clear() with `texture`, blended with
  // premultiplied alpha.
  void draw(const Texture& texture, const std::array<float, 4>& transform);

  // The quads added since clear(), in order, as consecutive runs that each
  // use one texture: one upload, one draw call per run.
  struct Run {
    const Texture* texture;
    std::size_t quads;
  };
  void draw(std::span<const Run> runs, const std::array<float, 4>& transform);

 private:
  ShaderProgram program_;
  VertexBuffer buffer_;
  std::vector<QuadVertex> vertices_;
};

}  // namespace qv
