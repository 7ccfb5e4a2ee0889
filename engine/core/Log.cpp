/*
 * Sends each log line through one shared, locked state that holds the current sink and the minimum
 * level. A line below the minimum is dropped; the others go to the sink, or to standard error when
 * none is set. A capture swaps its own sink into that state and puts the old one back when it
 * ends, so nested captures must end in reverse order.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogSink sink;
    LogLevel minimum = LogLevel::Info;
};

LogState& state() {
    // Built on first use, so logging from another file's static initialiser still finds a
    // constructed mutex.
    static LogState s;
    return s;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(state().mutex);
    state().sink = std::move(sink);
}

void setLogLevel(LogLevel minimum) {
    std::lock_guard lock(state().mutex);
    state().minimum = minimum;
}

LogLevel logLevel() {
    std::lock_guard lock(state().mutex);
    return state().minimum;
}

void log(LogLevel level, std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (level < s.minimum) return;
    if (s.sink) {
        // The sink runs with the mutex held, so it must not call log or the setters itself: the
        // mutex is not recursive.
        s.sink(level, line);
        return;
    }
    // The explicit length is needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(line.size()), line.data());
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
    LogSink previousSink;
    LogLevel previousLevel;
};

LogCapture::LogCapture() : state_(new State) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    state_->previousSink = s.sink;
    state_->previousLevel = s.minimum;
    s.minimum = LogLevel::Debug;
    State* st = state_;
    s.sink = [st](LogLevel level, std::string_view line) {
        std::lock_guard l(st->mutex);
        st->lines.push_back({level, std::string(line)});
    };
}

LogCapture::~LogCapture() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // Restored under the lock that log holds while it calls a sink, so no thread can still be
        // writing to the state deleted below.
        s.sink = state_->previousSink;
        s.minimum = state_->previousLevel;
    }
    delete state_;
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard l(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

int LogCapture::count(std::string_view fragment) const {
    std::lock_guard l(state_->mutex);
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    int n = 0;
    for (auto& line : state_->lines)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard l(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
