// Structured log lines: one JSON object per line on standard error, with
// the UTC time in "ts". Guest ids and message contents are never logged.
#pragma once

#include "server/relay.h"

namespace qv::server {

LogSink jsonLineLog();

}  // namespace qv::server
