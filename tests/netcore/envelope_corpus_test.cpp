// Every file of the envelope fuzzer's corpus goes through the fuzzer's own
// entry point, so `make test` replays it (under the sanitizers in the asan
// build) even where libFuzzer is not built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace qv {
namespace {

TEST(EnvelopeCorpus, EveryFileGoesThroughTheFuzzTarget) {
  const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_DIR) / "tests/fuzz/netcore_envelope/corpus";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
        << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace qv
