/*
 * Checks how AssetLocator searches an ordered list of root folders, using real files in a
 * temporary tree. The fixture puts a.frag in both roots and b.frag only in the second, and each
 * copy holds its own text, so a test can tell from what it reads which root answered. The two
 * environment tests change a variable of the whole process before they build a locator from it.
 */
#include "app/render/asset_locator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

class AssetLocatorTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's tree. A tree left
  // behind under the same id is removed first.
  AssetLocatorTest() : root(fs::temp_directory_path() / ("qv_assets_" + std::to_string(::getpid()))) {
    fs::remove_all(root);
    fs::create_directories(root / "first" / "shaders");
    fs::create_directories(root / "second" / "shaders");
    write(root / "first" / "shaders" / "a.frag", "first");
    write(root / "second" / "shaders" / "a.frag", "second");
    write(root / "second" / "shaders" / "b.frag", "only second");
    // A directory with a shader's name: the path exists, yet it is no file to read.
    fs::create_directories(root / "first" / "shaders" / "folder.frag");
  }
  ~AssetLocatorTest() override { fs::remove_all(root); }
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // locator reads it.
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path root;
};

TEST_F(AssetLocatorTest, TheFirstRootHoldingTheFileWins) {
  const AssetLocator assets({root / "first", root / "second"});
  EXPECT_EQ(assets.readText("shaders/a.frag"), "first");
  EXPECT_EQ(assets.readText("shaders/b.frag"), "only second");
}

TEST_F(AssetLocatorTest, AFolderInTheFilesPlaceIsSkipped) {
  const AssetLocator assets({root / "first"});
  EXPECT_THROW(assets.find("shaders/folder.frag"), AssetError);
}

TEST_F(AssetLocatorTest, AMissingAssetIsNamedWithTheFoldersSearched) {
  const AssetLocator assets({root / "first", root / "second"});
  try {
    assets.read("terrain/ground.png");
    FAIL() << "no error";
  } catch (const AssetError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("missing asset terrain/ground.png"), std::string::npos) << message;
    EXPECT_NE(message.find((root / "first").string()), std::string::npos) << message;
    EXPECT_NE(message.find((root / "second").string()), std::string::npos) << message;
  }
}

TEST_F(AssetLocatorTest, TheEnvironmentVariableIsTheOnlyPlaceLookedIn) {
  ::setenv(AssetLocator::kEnvironmentVariable, (root / "second").c_str(), 1);
  // The roots are taken from the variable here. It is unset right after, so the checks below rely
  // on what the locator kept.
  const AssetLocator assets = AssetLocator::fromEnvironment();
  ::unsetenv(AssetLocator::kEnvironmentVariable);
  EXPECT_EQ(assets.roots(), (std::vector<fs::path>{root / "second"}));
  EXPECT_EQ(assets.readText("shaders/a.frag"), "second");
}

TEST_F(AssetLocatorTest, WithoutTheVariableTheSourceTreeIsTheLastResort) {
  ::unsetenv(AssetLocator::kEnvironmentVariable);
  const AssetLocator assets = AssetLocator::fromEnvironment();
  // The shipped shaders are found from any working directory.
  EXPECT_NO_THROW(assets.find("shaders/terrain.frag"));
  // Only the last root is compared, so other folders may stand ahead of it.
  EXPECT_EQ(assets.roots().back(), fs::path(QV_SOURCE_DIR) / "assets");
}

}  // namespace
}  // namespace qv
