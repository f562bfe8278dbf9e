// The top of quorvale-sim: what a person meets when the command line is wrong.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/run_program.h"

namespace qv {
namespace {

using test::runSim;

TEST(SimCommandLine, MistakesExitWithTwoAndNameTheProblem) {
  struct Case {
    std::string args, message;
  };
  // Each message is a fragment looked for anywhere in the output, so the text around it may
  // change. The subcommand lists are spelled out in full, so adding, renaming or reordering a
  // subcommand means editing these rows.
  const Case cases[] = {
      {"", "A subcommand is required"},
      {"bogus", "unknown subcommand 'bogus' (one of run, match, replay, command, map, arrivals, bench)"},
      {"map draw x.qrvw", "quorvale-sim map: unknown subcommand 'draw' (one of generate, info, render)"},
      {"command translate 0b", "unknown subcommand 'translate' (one of decode, encode)"},
      {"run", "scenario is required"},
      {"run a.json --fast", "--fast"},
      {"map render x.qrvw --out y.png --scale big", "--scale"},
  };
  for (const Case& c : cases) {
    const auto run = runSim(c.args, true);
    // Status 2 marks a mistake on the command line; the output is printed on failure because the
    // status alone does not say which check refused it.
    EXPECT_EQ(run.status, 2) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
  }
}

TEST(SimCommandLine, HelpSaysWhatEveryOptionTakes) {
  const auto generate = runSim("map generate --help");
  EXPECT_EQ(generate.status, 0);
  // These fragments pin the accepted range and the REQUIRED mark together, so changing a limit
  // such as 16..4096 fails here too.
  for (const char* text : {"--players INT 1..1024 REQUIRED", "--size INT 16..4096 REQUIRED", "--flavour NAME REQUIRED"})
    EXPECT_NE(generate.out.find(text), std::string::npos) << text << "\n" << generate.out;
  const auto render = runSim("map render --help");
  EXPECT_EQ(render.status, 0);
  for (const char* text : {"FILE REQUIRED", "--scale INT:INT in [1 - 16]", "--setup INT:INT in [1 - 8]"})
    EXPECT_NE(render.out.find(text), std::string::npos) << text << "\n" << render.out;
}

}  // namespace
}  // namespace qv
