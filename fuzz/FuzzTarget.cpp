// The libFuzzer entry of one target: the check named by QRTOOL_FUZZ_CHECK runs
// on every input, and a broken property aborts, which libFuzzer records as a
// finding with the input that caused it.
//
// Two budgets hold for every input besides the check's own properties: the
// CPU time of the whole process (the decoder scales on Qt's thread pool) and
// the peak of live heap memory, counted through the sanitizer's allocation
// hooks so it holds for the uninstrumented libraries too. CPU time, not wall
// time, so a loaded machine does not make findings of its own.

#include "FuzzChecks.h"

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Release builds take about 2 s of CPU and 300 MB at most for an input of a
// few kilobytes; the sanitizers make the code two to three times slower but do
// not change what it allocates.
constexpr double kCpuSeconds = 6.0;
constexpr size_t kHeapBytes = size_t{300} << 20;

std::atomic<size_t> liveBytes{0}, peakBytes{0};

void onMalloc(const volatile void*, size_t size) {
    const size_t now = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
    size_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void* p) {
    if (p) liveBytes.fetch_sub(__sanitizer_get_allocated_size(const_cast<const void*>(p)), std::memory_order_relaxed);
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "\n==== property broken: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t heapBefore = liveBytes.load();
    peakBytes.store(heapBefore);
    const double cpuBefore = cpuSeconds();

    const std::string what = QRTOOL_FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!what.empty()) broken(what);

    const double cpu = cpuSeconds() - cpuBefore;
    const size_t peak = peakBytes.load() - heapBefore;
    if (cpu > kCpuSeconds || peak > kHeapBytes) {
        char what[160];
        std::snprintf(what, sizeof what, "one input took %.1f s of CPU and held %zu MB of heap at its peak (budgets %.0f s, %zu MB)",
                      cpu, peak >> 20, kCpuSeconds, kHeapBytes >> 20);
        broken(what);
    }
    return 0;
}
