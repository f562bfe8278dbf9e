// Runs of the quorvale program that need no display: the command line and
// the start-up failure on a machine without one (a build server).

#include "run_process.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using qv::testing::ProcessResult;
using qv::testing::ProcessRequest;
using qv::testing::runProcess;

// Everything SDL could use to find a display, or to pick a headless driver.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"};

// Takes the arguments by value, so the program path can be put in front without touching the row's
// own list.
ProcessResult runQuorvale(std::vector<std::string> args) {
  // runProcess executes argv[0], so the path has to come first: {"--frames", "0"} becomes {path,
  // "--frames", "0"}.
  args.insert(args.begin(), QV_QUORVALE_PATH);
  // The display variables are taken out of the child's environment, so a developer's desktop gives
  // the same "no display available" as a build server. A run that hangs ends after 20 seconds as
  // timedOut instead of holding up the suite.
  return runProcess(ProcessRequest{args, kNoDisplay, std::chrono::seconds(20)});
}

// One row of the table below. The rows fill the fields by position, so a reordered or inserted
// field changes what every row means.
struct CliCase {
  // Also becomes the last part of the test's name, where googletest accepts only letters, digits
  // and underscores and wants each name once.
  const char* name;
  std::vector<std::string> args;
  // The rows expect 0 for help, 2 for a command line that is turned down, and 1 for a valid one
  // that fails later, on its map or for want of a display.
  int exitCode;
  // Each pattern for an error ends in its only \n, and [^\n]+ cannot cross a line, so a second
  // line on stderr fails the row. An empty pattern accepts only an empty stderr. Literal dots and
  // parentheses need a backslash.
  const char* stderrPattern;  // whole stderr, as an ECMAScript regex
  // "^$" stands for no output. The help row joins its options with [\s\S]*, because a dot does not
  // match a newline in ECMAScript; it therefore also fixes the order in which the options are
  // listed.
  const char* stdoutPattern;  // searched for in stdout
};

// Keeps ctest's test names readable (the default prints the struct's bytes).
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class QuorvaleCommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(QuorvaleCommandLine, EndsWithTheExpectedStatusAndOneClearLine) {
  const CliCase& c = GetParam();
  const ProcessResult run = runQuorvale(c.args);
  // These two checks stop the test, since status and output mean nothing for a program that never
  // ran or was killed at the limit.
  ASSERT_TRUE(run.started) << "could not execute " << QV_QUORVALE_PATH;
  ASSERT_FALSE(run.timedOut) << "quorvale did not exit";
  // From here on a failure does not stop the test, so one run shows every mismatch. A crash fails
  // here too: a process ended by a signal leaves exitCode at -1, which no row expects.
  EXPECT_EQ(run.exitCode, c.exitCode) << "stderr: " << run.err;
  EXPECT_TRUE(std::regex_match(run.err, std::regex(c.stderrPattern))) << "stderr was: [" << run.err << "]";
  EXPECT_TRUE(std::regex_search(run.out, std::regex(c.stdoutPattern))) << "stdout was: [" << run.out << "]";
}

// Rows that get past the argument checks end at the missing display, which shows that their
// options were accepted: --opponents 0 and 8 give status 2, while 1 gets as far as SDL and gives
// 1. The program's own binary serves as a file that surely exists and is no map.
INSTANTIATE_TEST_SUITE_P(
    Runs, QuorvaleCommandLine,
    ::testing::Values(
        CliCase{"NoDisplayIsReportedNotCrashedOn", {"--screenshot", "unused.png", "--frames", "1"}, 1,
                R"(quorvale: no display available \(SDL: [^\n]+\)\n)", "^$"},
        CliCase{"HelpListsTheOptions", {"--help"}, 0, "",
                R"(--frames N[\s\S]*--screenshot FILE[\s\S]*--terrain MAP[\s\S]*--quick[\s\S]*--ticks N[\s\S]*)"
                R"(--reveal[\s\S]*--random FLAVOUR[\s\S]*--focus CIV[\s\S]*--zoom Z)"},
        CliCase{"ZeroFramesIsRejected", {"--frames", "0"}, 2, R"(quorvale: --frames: [^\n]+\n)", "^$"},
        CliCase{"NonNumericFramesIsRejected", {"--frames", "many"}, 2, R"(quorvale: --frames: [^\n]+\n)", "^$"},
        CliCase{"ScreenshotNeedsAFrameCount", {"--screenshot", "a.png"}, 2,
                R"(quorvale: --screenshot requires --frames[^\n]*\n)", "^$"},
        CliCase{"UnknownOptionIsRejected", {"--fullscreen-please"}, 2,
                R"(quorvale: [^\n]*--fullscreen-please[^\n]*\n)", "^$"},
        // The terrain view reads its map before opening a window, so a wrong
        // map is reported even without a display.
        CliCase{"MissingTerrainMapIsNamed", {"--terrain", "/nonexistent/world.qrvw"}, 1,
                R"(quorvale: no map file at /nonexistent/world\.qrvw\n)", "^$"},
        CliCase{"AFolderIsNotAMap", {"--terrain", "/"}, 1, R"(quorvale: / is a folder, not a file\n)", "^$"},
        CliCase{"AFileThatIsNoMapGetsTheDecodersMessage", {"--terrain", QV_QUORVALE_PATH}, 1,
                R"(quorvale: [^\n]*quorvale: not a Quorvale map\n)", "^$"},
        // Any quick-start option starts the Earth match, which needs a window.
        CliCase{"FocusAloneStartsTheQuickStartMatch", {"--focus", "rome", "--frames", "1"}, 1,
                R"(quorvale: no display available \(SDL: [^\n]+\)\n)", "^$"},
        CliCase{"QuickStartAndTerrainViewExcludeEachOther", {"--terrain", "earth", "--quick"}, 2,
                R"(quorvale: --terrain excludes --quick[^\n]*\n)", "^$"},
        CliCase{"NegativeTicksAreRejected", {"--ticks", "-1"}, 2, R"(quorvale: --ticks: [^\n]+\n)", "^$"},
        CliCase{"UnknownMapFlavourIsRejected", {"--random", "atlantis"}, 2,
                R"(quorvale: --random: no map flavour called atlantis\n)", "^$"},
        CliCase{"ASeedNeedsARandomMap", {"--quick", "--seed", "4"}, 2, R"(quorvale: --seed requires --random[^\n]*\n)",
                "^$"},
        CliCase{"QuickStartWithAnUnknownCivilisationIsRejected", {"--quick", "--focus", "atlantis"}, 2,
                R"(quorvale: --focus: no civilisation called atlantis\n)", "^$"},
        CliCase{"UnknownCivilisationIsRejected", {"--terrain", "earth", "--focus", "atlantis"}, 2,
                R"(quorvale: --focus: no civilisation called atlantis\n)", "^$"},
        CliCase{"NoOpponentsIsRejected", {"--opponents", "0"}, 2, R"(quorvale: --opponents: [^\n]+\n)", "^$"},
        CliCase{"EightOpponentsAreTooMany", {"--opponents", "8"}, 2, R"(quorvale: --opponents: [^\n]+\n)", "^$"},
        CliCase{"UnknownVictoryConditionIsRejected", {"--victory", "diplomacy"}, 2,
                R"(quorvale: --victory: [^\n]*diplomacy[^\n]*\n)", "^$"},
        CliCase{"OpponentsAloneStartTheQuickStartMatch", {"--opponents", "1", "--victory", "regicide", "--frames", "1"},
                1, R"(quorvale: no display available \(SDL: [^\n]+\)\n)", "^$"},
        CliCase{"AutoplayAndTheTerrainViewExcludeEachOther", {"--terrain", "earth", "--autoplay"}, 2,
                R"(quorvale: --terrain excludes --autoplay[^\n]*\n)", "^$"},
        CliCase{"ZoomBeyondTheCamerasRangeIsRejected", {"--terrain", "earth", "--zoom", "3"}, 2,
                R"(quorvale: --zoom: [^\n]+\n)", "^$"},
        CliCase{"TheTerrainViewNeedsADisplay", {"--terrain", "earth", "--frames", "1"}, 1,
                R"(quorvale: no display available \(SDL: [^\n]+\)\n)", "^$"}),
    [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

}  // namespace
