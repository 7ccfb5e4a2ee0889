// The bench's entry point: Google Benchmark's usual run, then exit status 1 when any benchmark
// reported a wrong answer (Google Benchmark alone would still exit 0 after a skipped benchmark).
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

namespace bench {

namespace {
std::atomic<int> failureCount{0};
}

void fail(benchmark::State& state, const std::string& why) {
    ++failureCount;
    std::fprintf(stderr, "bench: %s\n", why.c_str());
    state.SkipWithError(why.c_str());
}

int failures() { return failureCount.load(); }

}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (const int n = bench::failures(); n > 0) {
        std::fprintf(stderr, "bench: %d benchmark%s found answers that differ from brute force\n", n, n == 1 ? "" : "s");
        return 1;
    }
    return 0;
}
