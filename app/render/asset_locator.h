#pragma once
// Finds the files the game ships with (shaders, the ground texture, the Earth
// map). Assets are named relative to the assets folder ("shaders/terrain.frag",
// "maps/earth.qrvw") and looked for, in order:
//   1. in the folder named by QUORVALE_ASSETS, when that is set (and only there,
//      so a person pointing at their own assets never gets ours by mistake);
//   2. in "assets" beside the executable (an installed or copied game);
//   3. in the source tree's "assets" (a developer's build).

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AssetLocator {
 public:
  static constexpr const char* kEnvironmentVariable = "QUORVALE_ASSETS";

  explicit AssetLocator(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {}
  // The roots above, from this process's environment and executable.
  static AssetLocator fromEnvironment();

  // The asset's path. Throws AssetError naming the asset and the folders
  // searched when no root holds a file of that name.
  std::filesystem::path find(std::string_view name) const;
  // The asset's bytes. Throws AssetError naming the file.
  std::vector<std::uint8_t> read(std::string_view name) const;
  std::string readText(std::string_view name) const;

  const std::vector<std::filesystem::path>& roots() const { return roots_; }

 private:
  std::vector<std::filesystem::path> roots_;
};

}  // namespace qv
