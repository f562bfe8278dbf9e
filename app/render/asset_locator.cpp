/*
 * Turns an asset name into a path or its contents by trying root folders in order. fromEnvironment
 * builds the list, and read and readText both go through find, so a missing name raises the same
 * AssetError from each. Nothing is cached: every call searches the disk again.
 */
#include "app/render/asset_locator.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qv {

namespace fs = std::filesystem;

AssetLocator AssetLocator::fromEnvironment() {
  const char* chosen = std::getenv(kEnvironmentVariable);
  // A variable set to an empty string counts as unset.
  if (chosen && *chosen) return AssetLocator({fs::path(chosen)});
  std::vector<fs::path> roots;
  if (char* base = SDL_GetBasePath()) {
    roots.push_back(fs::path(base) / "assets");
    SDL_free(base);
  }
  roots.push_back(fs::path(QV_SOURCE_ASSETS_DIR));
  return AssetLocator(std::move(roots));
}

fs::path AssetLocator::find(std::string_view name) const {
  std::string searched;
  for (const fs::path& root : roots_) {
    const fs::path candidate = root / name;
    // With an error_code, a folder that cannot be examined is a miss rather than an exception, and
    // the next root is tried.
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
    if (!searched.empty()) searched += ", ";
    searched += root.string();
  }
  throw AssetError("missing asset " + std::string(name) + " (looked in " + (searched.empty() ? "no folder" : searched) +
                   ")");
}

std::vector<std::uint8_t> AssetLocator::read(std::string_view name) const {
  const fs::path path = find(name);
  // Cleared so a failed open cannot report a stale reason.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    const int reason = errno;
    throw AssetError("could not read asset " + path.string() + (reason ? " (" + std::string(std::strerror(reason)) + ")" : ""));
  }
  return bytes;
}

std::string AssetLocator::readText(std::string_view name) const {
  const std::vector<std::uint8_t> bytes = read(name);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace qv
