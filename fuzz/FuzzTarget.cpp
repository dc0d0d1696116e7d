// The libFuzzer entry of one target: the check named by QRTOOL_FUZZ_CHECK runs
// on every input, and a broken property aborts, which libFuzzer records as a
// finding with the input that caused it.

#include "FuzzChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string broken = QRTOOL_FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!broken.empty()) {
        std::fprintf(stderr, "\n==== property broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
