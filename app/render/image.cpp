/*
 * Decodes encoded picture bytes with stb_image into an RgbaImage and reports failure as an
 * AssetError that begins with the caller's name for the data.
 */
#include "app/render/image.h"

#include "app/render/asset_locator.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

namespace qv {

RgbaImage decodeImage(std::span<const std::uint8_t> bytes, const std::string& what) {
  // stb_image takes the length as an int, so a larger size would be cut by the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw AssetError(what + " is too large to be a picture");
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> data(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
      stbi_image_free);
  if (!data) throw AssetError(what + " is not a readable picture (" + stbi_failure_reason() + ")");
  RgbaImage image(width, height);
  std::memcpy(image.pixels.data(), data.get(), image.pixels.size());
  return image;
}

}  // namespace qv
