/*
 * Builds a sink that copies each record into an ordered object behind a time stamp and writes it
 * out as one line.
 */
#include "server/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace qv::server {

LogSink jsonLineLog() {
  return [](const Json& fields) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder is the part below a second: 1700000000123 ms gives 123.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    // Time and event first, for people reading the log.
    nlohmann::ordered_json line{{"ts", stamp}};
    if (fields.contains("event")) line["event"] = fields["event"];
    // Assigning "event" again keeps its early place, since an ordered object appends only new
    // keys.
    for (const auto& [key, value] : fields.items()) line[key] = value;
    const std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  };
}

}  // namespace qv::server
