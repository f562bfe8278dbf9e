// quorvale-sim match and replay, run as a person runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"

namespace qv {
namespace {

using test::runSim;

// A small random map keeps every run short.
const std::string kSmall = "match --map random --size 64 --seed 4 --players 2 ";

std::string tempPath(const std::string& name) { return testing::TempDir() + "/" + name; }

// Returns only lines that end in a newline: "a\nb" gives just "a". Empty lines are kept, so they
// count in the size checks below.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out.push_back(text.substr(from, at - from));
  return out;
}

TEST(MatchCommand, MistakesOnTheCommandLineExitWithTwoAndNameTheProblem) {
  struct Case {
    std::string args, message;
  };
  // Indices 0 to 8 make nine civilisations, one more than a match can hold. The row naming all
  // nine therefore has no duplicate and no bad index, and only the capacity rule can refuse it.
  const Case cases[] = {
      {"match --players 9", "--players: Value 9 not in range"},
      {"match --players 0", "--players: Value 0 not in range"},
      {"match --civs 0,3,3", "--civs: civilisation 3 is given twice"},
      {"match --civs 0,12", "--civs: 12 is not a civilisation (0 to 8)"},
      {"match --civs 0,1,2,3,4,5,6,7,8", "--civs: 9 civilisations exceed the match capacity of 8"},
      {"match --civs 0,1 --players 2", "--players excludes --civs"},
      {"match --victory king", "--victory: king not in {conquest,regicide}"},
      {"match --ticks 1", "--ticks: Value 1 not in range"},
      {"match --hash-every 0", "--hash-every: Value 0 not in range"},
      {"match --map random --flavour soup", "--flavour 'soup' is not a map flavour"},
      {"replay", "file is required"},
  };
  for (const Case& c : cases) {
    const auto run = runSim(c.args, true);
    EXPECT_EQ(run.status, 2) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
  }
}

TEST(MatchCommand, PrintsHashesAtMultiplesOfKAndStopsAtTheTickLimit) {
  const auto run = runSim(kSmall + "--ticks 250 --hash-every 100 --json");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto out = lines(run.out);
  // With 250 ticks and a hash every 100, hashes come at 100 and 200, then the summary. Tick 250 is
  // no multiple of 100, so it adds no hash line.
  ASSERT_EQ(out.size(), 3u) << run.out;
  for (int k = 0; k < 2; ++k) {
    const auto line = nlohmann::json::parse(out[static_cast<std::size_t>(k)]);
    EXPECT_EQ(line["tick"], 100 * (k + 1));
    EXPECT_TRUE(line["hash"].is_number_unsigned());
  }
  const auto summary = nlohmann::json::parse(out[2]);
  EXPECT_EQ(summary["ticks"], 250);
  // Reaching the tick limit without a victory gives a null winner, not a missing key.
  EXPECT_TRUE(summary["winner"].is_null());
  ASSERT_EQ(summary["players"].size(), 2u);
  const auto& rome = summary["players"][0];
  EXPECT_EQ(rome["id"], "rome");
  EXPECT_EQ(rome["civ"], "Rome");
  EXPECT_EQ(rome["age"], "Ancient Age");
  // A lower bound, so that the test does not depend on how many villagers the match has trained by
  // then.
  EXPECT_GE(rome["units"]["villager"], 1);
  EXPECT_EQ(rome["buildings"]["town_center"], 1);
  for (const char* key : {"food", "wood", "stone", "gold"}) EXPECT_TRUE(rome["gathered"][key].is_number()) << key;
  for (const char* key : {"killed", "lost"}) EXPECT_TRUE(rome[key].is_number()) << key;
  for (const char* key : {"wallSeconds", "gameSecondsPerSecond"}) EXPECT_TRUE(summary[key].is_number()) << key;
}

TEST(MatchCommand, CivilisationsAreGivenInPlayerOrderAndTheSummaryIsReadable) {
  // The indices are given in falling order, so a summary sorted by civilisation index would put
  // Persia first and fail the order check below.
  const auto run = runSim("match --map random --size 64 --seed 4 --civs 5,2 --ticks 20 --victory regicide");
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* text : {"Ticks played: 20\n", "Nobody won by tick 20\n", "akkad (Akkad): Ancient Age\n",
                           "persia (Persia): Ancient Age\n", "  units: ", "  buildings: 1 Town Center",
                           "  gathered: food ", "  units killed 0, lost 0\n", "game-seconds per second"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  EXPECT_LT(run.out.find("akkad"), run.out.find("persia"));
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << "a progress bar was drawn off a terminal";
}

TEST(MatchCommand, TheSameSeedPlaysTheSameMatch) {
  const std::string args = kSmall + "--ticks 400 --hash-every 50";
  const auto first = runSim(args), second = runSim(args);
  ASSERT_EQ(first.status, 0);
  const auto a = lines(first.out), b = lines(second.out);
  ASSERT_GE(a.size(), 8u);
  // Ticks 50 to 400 in steps of 50 give eight hash lines, which come first. Only those are
  // compared, because the summary after them reports wall-clock speed, which differs between runs.
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 8, b.begin()));
}

TEST(MatchCommand, ARecordedMatchReplaysWithEveryHashEqual) {
  const std::string file = tempPath("qv_match_cli.qvr");
  const auto played = runSim(kSmall + "--ticks 400 --hash-every 100 --record '" + file + "'");
  ASSERT_EQ(played.status, 0) << played.out;
  const auto replayed = runSim("replay '" + file + "'");
  EXPECT_EQ(replayed.status, 0) << replayed.out;
  // 400 ticks with a hash every 100 record four hashes. The text is matched in full, so it changes
  // together with the program's wording.
  EXPECT_EQ(replayed.out, "Replayed 400 ticks: 4 recorded hashes, all equal; no winner by the end of the recording\n");

  // A changed hash: the playback names the tick and fails.
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string tampered = tempPath("qv_match_cli_tampered.qvr");
  // The end record is the last 5 bytes (its tag, tick 400 in two bytes, no winner, not over); the last hash ends
  // just before it.
  std::vector<uint8_t> changed = bytes;
  // Five bytes from the end lies the start of the end record, so the sixth from the end is the
  // last byte of the tick 400 hash. Flipping one bit there keeps the file's structure readable,
  // and only the comparison can fail.
  changed[changed.size() - 6] ^= 1;
  std::ofstream(tampered, std::ios::binary).write(reinterpret_cast<const char*>(changed.data()), changed.size());
  const auto differs = runSim("replay '" + tampered + "'");
  // A replay that plays but differs exits with 1; one that cannot be read, as with the cut file
  // below, exits with 2.
  EXPECT_EQ(differs.status, 1) << differs.out;
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // output begins with the text.
  EXPECT_EQ(differs.out.rfind("tick 400: the hash is ", 0), 0u) << differs.out;

  // Cut short: it cannot be played.
  std::ofstream(tampered, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size() / 2);
  // Opening the same path again emptied the file first, so it now holds just the first half of the
  // untouched recording, without the changed byte.
  const auto cut = runSim("replay '" + tampered + "'", true);
  EXPECT_EQ(cut.status, 2);
  EXPECT_NE(cut.out.find("truncated replay"), std::string::npos) << cut.out;
  std::filesystem::remove(file);
  std::filesystem::remove(tampered);
}

TEST(ReplayCommand, FilesThatAreNotReplaysExitWithTwo) {
  const std::string garbage = tempPath("qv_garbage.qvr");
  std::ofstream(garbage) << "not a replay at all";
  struct Case {
    std::string file, message;
  };
  // A missing file or a folder gives status 2 here, whereas map render answers the same mistakes
  // with 1.
  const Case cases[] = {
      {garbage, "not a Quorvale replay"},
      {tempPath("qv_no_such.qvr"), "no such file"},
      {testing::TempDir(), "is a folder, not a file"},
  };
  for (const Case& c : cases) {
    const auto run = runSim("replay '" + c.file + "'", true);
    EXPECT_EQ(run.status, 2) << c.file << "\n" << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.file << "\n" << run.out;
  }
  std::filesystem::remove(garbage);
}

TEST(MatchCommand, AReplayThatCannotBeWrittenStopsTheMatchBeforeItStarts) {
  // The recording path is an existing folder, which cannot be opened as a file for writing.
  const auto run = runSim(kSmall + "--ticks 20 --record '" + testing::TempDir() + "'", true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("cannot write the replay"), std::string::npos) << run.out;
  // The absent summary line shows that the match was not played to its end before the error was
  // reported.
  EXPECT_EQ(run.out.find("Ticks played"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace qv
