// The bench's own verdict: a benchmark that finds a wrong answer records it here, and the binary
// exits non-zero once every benchmark has run.
#pragma once

#include <string>

namespace benchmark {
class State;
}

namespace bench {

// Stops the benchmark with `why` (shown in its row) and marks the whole run as failed.
void fail(benchmark::State& state, const std::string& why);
// Failures recorded so far.
int failures();

}  // namespace bench
