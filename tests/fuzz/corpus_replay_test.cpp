// Replays every stored fuzz input through its entry point: inputs that once
// crashed stay fixed, and the corpus keeps covering the decoders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/fuzz_entries.h"

namespace qv::fuzz {
namespace {

namespace fs = std::filesystem;

using Entry = void (*)(const uint8_t*, std::size_t);

// `name` is both the folder under tests/fuzz/corpus and the test's suffix, so it may hold only
// letters, digits and underscores.
struct Target {
  const char* name;
  Entry entry;
};

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryStoredInputIsHandled) {
  const fs::path dir = fs::path(QV_SOURCE_DIR) / "tests/fuzz/corpus" / GetParam().name;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  // Directory iteration has no fixed order; sorting makes each run replay the inputs alike.
  std::sort(files.begin(), files.end());
  // Without this an empty folder would pass by replaying nothing.
  ASSERT_FALSE(files.empty()) << "no inputs in " << dir;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A Finding is an exception too, so a broken property fails here, and the loop goes on to the
    // next file.
    EXPECT_NO_THROW(GetParam().entry(bytes.data(), bytes.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::Values(Target{"command_bytes", commandBytes}, Target{"envelope", envelope},
                                           Target{"map_file", mapFile}, Target{"scenario_json", scenarioJson}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::fuzz
