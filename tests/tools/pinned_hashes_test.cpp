// Pinned state hashes: fixed matches whose hash every 50 ticks is stored
// beside them. Any change to a rule, an iteration order or the hash itself
// shows up here, so it can only happen on purpose: rerun with
// QV_UPDATE_PINNED=1 to rewrite the .hashes files, and say in the commit why
// they changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/quorvale_sim/scenario.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> pinnedScenarios() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "tests/tools/pinned"))
    if (e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string hashLines(const fs::path& scenario) {
  std::ostringstream out;
  runScenario(loadScenario(scenario), out);
  std::istringstream in(out.str());
  std::string line, hashes;
  while (std::getline(in, line))
    if (line.rfind("{\"tick\":", 0) == 0 && line.find("\"hash\":") != std::string::npos) hashes += line + "\n";
  return hashes;
}

class PinnedHashes : public ::testing::TestWithParam<fs::path> {};

TEST_P(PinnedHashes, MatchTheStoredSequence) {
  const fs::path scenario = GetParam();
  fs::path stored = scenario;
  stored.replace_extension(".hashes");
  const std::string actual = hashLines(scenario);
  ASSERT_FALSE(actual.empty()) << scenario << " printed no hashes";
  if (const char* update = std::getenv("QV_UPDATE_PINNED"); update && std::string(update) == "1") {
    std::ofstream(stored) << actual;
    GTEST_SKIP() << "rewrote " << stored;
  }
  std::ifstream in(stored);
  ASSERT_TRUE(in) << "missing " << stored << " (run with QV_UPDATE_PINNED=1 to create it)";
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream a(actual), e(expected);
  std::string la, le;
  while (std::getline(e, le)) {
    ASSERT_TRUE(std::getline(a, la)) << "fewer hash lines than stored in " << stored;
    ASSERT_EQ(la, le) << "first difference in " << stored.filename();
  }
  EXPECT_FALSE(std::getline(a, la)) << "more hash lines than stored in " << stored;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PinnedHashes, ::testing::ValuesIn(pinnedScenarios()),
                         [](const auto& info) { return info.param.stem().string(); });

}  // namespace
}  // namespace qv
