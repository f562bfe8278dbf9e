#pragma once
// The atlas pages on the GPU as the layers of one array texture, and the
// drawing of a sprite batch from them: one upload and one draw call a frame,
// however the sprites alternate between pages in depth order.

#include "app/render/gl_shader.h"
#include "app/render/gl_vertex_buffer.h"
#include "app/render/sprite_atlas.h"
#include "app/render/sprite_batch.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class AssetLocator;

// One corner of a sprite's quad: world position, page coordinates (0 to 1
// over the largest page) and layer, premultiplied colour.
struct SpriteVertex {
  float x, y;
  float u, v, page;
  std::array<std::uint8_t, 4> colour;
};

// The batch as two triangles a sprite, in its order, for layers of
// `layerWidth` x `layerHeight` pixels. `out` is cleared first; its storage is
// reused from frame to frame.
void spriteVertices(const SpriteBatch& batch, int layerWidth, int layerHeight, std::vector<SpriteVertex>& out);

class SpritePages {
 public:
  // Uploads every page (premultiplied RGBA) with a few mip levels. Throws
  // GlError when the pages do not fit the GPU, AssetError/GlError for the
  // shaders (shaders/sprites.vert, shaders/sprites.frag).
  SpritePages(const SpriteAtlas& atlas, const AssetLocator& assets);
  ~SpritePages();
  SpritePages(const SpritePages&) = delete;
  SpritePages& operator=(const SpritePages&) = delete;

  // Draws the batch in its order, blended with premultiplied alpha.
  void draw(const SpriteBatch& batch, const std::array<float, 4>& transform);

 private:
  ShaderProgram program_;
  VertexBuffer buffer_;
  GLuint texture_ = 0;
  int width_ = 0;
  int height_ = 0;  // of every layer: the tallest page's
  std::vector<SpriteVertex> vertices_;
};

}  // namespace qv
