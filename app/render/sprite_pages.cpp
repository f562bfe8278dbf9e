/*
 * Puts the atlas pages on the GPU as layers of one array texture and draws a sprite batch from it.
 * The constructor uploads the pages and builds the mip levels; draw() then expands the batch into
 * triangles, uploads them and issues a single call. Because the page number travels with each
 * vertex, sprites from different pages need no texture switch and keep their batch order.
 * Construction, drawing and destruction all need a current GL context.
 */
#include "app/render/sprite_pages.h"

#include "app/render/gl_error.h"
#include "app/render/shape_batch.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

namespace qv {

namespace {
// A few mip levels keep far-out sprites from shimmering; deeper ones would
// mix neighbours across the one-pixel gutters.
constexpr int kMaxMipLevel = 2;
}  // namespace

void spriteVertices(const SpriteBatch& batch, int layerWidth, int layerHeight, std::vector<SpriteVertex>& out) {
  out.clear();
  out.reserve(static_cast<std::size_t>(batch.count()) * 6);
  // Coordinates are divided by the layer size, not the size of the sprite's own page, since
  // smaller pages fill only part of a layer. Pixel 512 on a layer 2048 wide becomes 0.25.
  const float su = 1.0f / static_cast<float>(layerWidth), sv = 1.0f / static_cast<float>(layerHeight);
  for (int i = 0; i < batch.count(); ++i) {
    const RectD w = batch.worldRect(i);
    const RectD s = batch.source(i);
    // The tint is premultiplied like the page pixels, as the blend function in draw() expects.
    const auto colour = premultiplied(batch.colour(i));
    const float page = static_cast<float>(batch.page(i));
    const auto corner = [&](double x, double y, double u, double v) {
      return SpriteVertex{static_cast<float>(x), static_cast<float>(y), static_cast<float>(u) * su,
                          static_cast<float>(v) * sv, page, colour};
    };
    const SpriteVertex tl = corner(w.left, w.top, s.left, s.top), tr = corner(w.right, w.top, s.right, s.top);
    const SpriteVertex br = corner(w.right, w.bottom, s.right, s.bottom), bl = corner(w.left, w.bottom, s.left, s.bottom);
    // Two triangles share the diagonal from top left to bottom right, six vertices per sprite,
    // matching the reserved size.
    out.insert(out.end(), {tl, tr, br, tl, br, bl});
  }
}

SpritePages::SpritePages(const SpriteAtlas& atlas, const AssetLocator& assets)
    : program_(ShaderProgram::fromAssets(assets, "shaders/sprites.vert", "shaders/sprites.frag")),
      buffer_(sizeof(SpriteVertex), {{0, 2, GL_FLOAT, false, offsetof(SpriteVertex, x)},
                                     {1, 3, GL_FLOAT, false, offsetof(SpriteVertex, u)},
                                     {2, 4, GL_UNSIGNED_BYTE, true, offsetof(SpriteVertex, colour)}}) {
  // Layers of an array texture share one size, so the largest width and height among the pages are
  // used.
  const std::vector<AtlasPage>& pages = atlas.pages();
  for (const AtlasPage& page : pages) {
    width_ = std::max(width_, page.width);
    height_ = std::max(height_, page.height);
  }
  GLint maxSize = 0, maxLayers = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
  const int layers = std::max<int>(1, static_cast<int>(pages.size()));
  // The limits are checked before the texture is created, so nothing needs releasing when this
  // throws.
  if (width_ > maxSize || height_ > maxSize || layers > maxLayers) {
    throw GlError("the sprite atlas (" + std::to_string(layers) + " pages of up to " + std::to_string(width_) + " x " +
                  std::to_string(height_) + ") does not fit this GPU");
  }
  glGenTextures(1, &texture_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  // The rows are tightly packed; unpack settings left by other code would make GL read them with
  // the wrong stride.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // The null pointer only allocates storage; the pages are copied in one layer at a time below.
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, std::max(width_, 1), std::max(height_, 1), layers, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(p), pages[p].width, pages[p].height, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, pages[p].rgba.data());
  }
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The limit must be set before the mipmaps are generated: it stops generation at level 2 and
  // makes the texture complete with just those levels.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, kMaxMipLevel);
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  if (glGetError() == GL_OUT_OF_MEMORY) {
    // A destructor does not run when its constructor throws, so the texture is released here.
    glDeleteTextures(1, &texture_);
    throw GlError("out of GPU memory for the sprite atlas");
  }
}

SpritePages::~SpritePages() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void SpritePages::draw(const SpriteBatch& batch, const std::array<float, 4>& transform) {
  // An empty batch returns before touching any GL state.
  if (batch.count() == 0) return;
  spriteVertices(batch, width_, height_, vertices_);
  buffer_.upload(std::span<const SpriteVertex>(vertices_));
  program_.use();
  program_.set("uTransform", transform[0], transform[1], transform[2], transform[3]);
  // The sampler reads texture unit 0, the unit activated just below.
  program_.set("uPages", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  glEnable(GL_BLEND);
  // The source colour is already multiplied by its alpha, so it is added at full weight; using
  // GL_SRC_ALPHA would darken soft edges. Triangles blend in submission order, which lets later
  // sprites cover earlier ones.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  buffer_.draw(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
}

}  // namespace qv
