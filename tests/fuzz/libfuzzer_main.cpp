// libFuzzer's entry, bound to one of the fuzz entry points at build time.
#include "tests/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  qv::fuzz::QV_FUZZ_ENTRY(data, size);
  return 0;
}
