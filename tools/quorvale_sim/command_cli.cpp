// quorvale-sim command decode HEX | encode JSON
#include <cctype>
#include <iostream>

#include "sim/errors.h"
#include "tools/quorvale_sim/cli.h"
#include "tools/quorvale_sim/command_json.h"

namespace qv::cli {

namespace {

// White space is dropped before the digits are paired, so "0a 1B" and "0a1b" both give the bytes
// 10 and 27. Empty text gives no bytes. Bad input throws std::invalid_argument.
std::vector<uint8_t> parseHex(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) digits.push_back(c);
  if (digits.size() % 2 != 0) throw std::invalid_argument("odd number of hex digits");
  std::vector<uint8_t> bytes;
  for (std::size_t k = 0; k < digits.size(); k += 2) {
    const auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      throw std::invalid_argument(std::string("not a hex digit: '") + c + "'");
    };
    // The even length checked above keeps k + 1 in range. "1B" becomes 1 * 16 + 11 = 27.
    bytes.push_back(static_cast<uint8_t>(nibble(digits[k]) * 16 + nibble(digits[k + 1])));
  }
  return bytes;
}

}  // namespace

void addCommandCommands(CLI::App& root) {
  auto* command = root.add_subcommand("command", "Convert commands between their bytes (hex) and JSON.");
  command->require_subcommand(1);

  // The callback runs while the command line is parsed, after this function has returned, so the
  // string the option writes to must outlive the function. The same holds for text below.
  static std::string hex;
  auto* decode = command->add_subcommand("decode", "Print the command encoded by HEX as JSON.");
  decode->add_option("hex", hex, "The command's bytes in hex")->required();
  decode->callback([] {
    std::vector<uint8_t> bytes;
    // Two try blocks keep the exit codes apart: 2 for text that is not hex, 1 for bytes that are
    // not a command.
    try {
      bytes = parseHex(hex);
    } catch (const std::invalid_argument& e) {
      std::cerr << "quorvale-sim command decode: " << e.what() << '\n';
      throw Exit{2};
    }
    try {
      std::cout << commandToJson(CommandCodec::decode(bytes)).dump() << '\n';
    } catch (const std::exception& e) {
      // The decoder's own message: "unknown command tag 27", "truncated varint"...
      std::cerr << e.what() << '\n';
      throw Exit{1};
    }
  });

  static std::string text;
  auto* encode = command->add_subcommand("encode", "Print the bytes of a JSON command as lowercase hex.");
  encode->add_option("json", text, "The command as JSON, e.g. {\"type\":\"StopUnits\",\"units\":[3,10]}")->required();
  encode->callback([] {
    try {
      const auto bytes = CommandCodec::encode(commandFromJson(nlohmann::json::parse(text)));
      static constexpr char kDigits[] = "0123456789abcdef";
      std::string out;
      // The high half goes first, as parseHex expects: 27 gives "1b".
      for (uint8_t b : bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
      std::cout << out << '\n';
    } catch (const nlohmann::json::parse_error& e) {
      // parse_error also derives from std::exception, so its handler has to stand before the
      // general one, which takes the errors of commandFromJson.
      std::cerr << "quorvale-sim command encode: not valid JSON: " << e.what() << '\n';
      throw Exit{2};
    } catch (const std::exception& e) {
      std::cerr << "quorvale-sim command encode: " << e.what() << '\n';
      throw Exit{2};
    }
  });
}

}  // namespace qv::cli
