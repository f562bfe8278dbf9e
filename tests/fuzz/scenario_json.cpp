#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/fuzz/fuzz_entries.h"
#include "tools/quorvale_sim/scenario.h"

namespace qv::fuzz {

namespace {

// Large maps make every input slow without reaching new code, and map files
// are read from the disk, not from the input: keep to small generated maps.
bool smallEnough(const nlohmann::json& doc) {
  if (!doc.is_object()) return true;
  const auto map = doc.find("map");
  if (map == doc.end() || !map->is_object()) return true;
  if (map->contains("file")) return false;
  for (const char* kind : {"random", "blank"}) {
    const auto it = map->find(kind);
    if (it == map->end() || !it->is_object()) continue;
    const auto size = it->find("size");
    if (size != it->end() && size->is_number() && (!size->is_number_integer() || size->get<int64_t>() > 96))
      return false;
  }
  return true;
}

}  // namespace

void scenarioJson(const uint8_t* data, std::size_t size) {
  const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded() || !smallEnough(doc)) return;
  Scenario scenario;
  try {
    scenario = parseScenario(doc, ".");
  } catch (const ScenarioError&) {
    return;
  }
  scenario.ticks = std::min<int64_t>(scenario.ticks, 60);
  std::ostringstream out;
  runScenario(scenario, out);
}

}  // namespace qv::fuzz
