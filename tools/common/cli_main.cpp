/*
 * Turns one run of a command line into an exit status. The leading words are matched against the
 * subcommand tree before CLI11 parses anything. Parsing then also runs the callbacks, so errors
 * from the work itself reach the same catch chain as usage errors.
 */
#include "tools/common/cli_main.h"

#include <exception>
#include <iostream>

namespace qv::cli {

namespace {

std::string names(const std::vector<CLI::App*>& apps) {
  std::string out;
  for (const CLI::App* a : apps) out += (out.empty() ? "" : ", ") + a->get_name();
  return out;
}

// CLI11 reports a misspelt subcommand as a missing one; say which word it
// did not know instead. Walks the words before the first option.
bool unknownSubcommand(CLI::App& app, const std::string& program, int argc, char** argv) {
  CLI::App* at = &app;
  std::string path = program;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    // The filter matters: without one CLI11 returns only subcommands already parsed, and none are
    // yet.
    const auto subs = at->get_subcommands([](CLI::App*) { return true; });
    // A command without subcommands ends the walk, so its positional arguments are not taken for
    // misspelt names.
    if (subs.empty() || word.empty() || word[0] == '-') return false;
    CLI::App* next = nullptr;
    for (CLI::App* s : subs)
      if (s->check_name(word)) next = s;
    if (!next) {
      std::cerr << path << ": unknown subcommand '" << word << "' (one of " << names(subs) << ")\n"
                << "Run with --help for more information.\n";
      return true;
    }
    at = next;
    path += " " + word;
  }
  return false;
}

}  // namespace

int runCli(CLI::App& app, const std::string& program, int argc, char** argv) {
  try {
    if (unknownSubcommand(app, program, argc, argv)) return kExitUsage;
    // The help exceptions derive from ParseError, so their handlers must stay ahead of it or
    // --help would return 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << program << ": " << e.what() << "\nRun with --help for more information.\n";
    return kExitUsage;
  } catch (const Exit& e) {
    std::cout.flush();
    return e.code;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << program << ": " << e.what() << '\n';
    return kExitFailed;
  }
  return 0;
}

}  // namespace qv::cli
