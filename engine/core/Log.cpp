/*
 * Filters each log line by level and hands it to a single process-wide sink, or to standard error
 * when none is set. One mutex guards the sink and the minimum level and stays held while a line is
 * delivered, so lines from several threads come out one at a time. Escaping happens only on the
 * standard-error path; a sink gets the raw text. A capture swaps itself in as the sink and puts
 * the old one back when it ends.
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
    static LogState s;
    return s;
}

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t utf8Length(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF start no valid sequence and give 0. ASCII gives 0
    // too, so the caller deals with it first; `s` must not be empty.
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F) || (c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F))
        return 0;
    return n;
}

}  // namespace

std::string escapeForLog(std::string_view line) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
            continue;
        }
        if (size_t n = c >= 0x80 ? utf8Length(line.substr(i)) : 0) {
            const unsigned char second = static_cast<unsigned char>(line[i + 1]);
            if (c == 0xC2 && second < 0xA0) {  // U+0080 .. U+009F, the C1 controls (CSI among them)
                out += "\\u00";
                out += hex[second >> 4];
                out += hex[second & 15];
            } else {
                out.append(line.substr(i, n));
            }
            i += n;
            continue;
        }
        // Consumes one byte only, so the byte after a broken sequence is judged afresh: C3 28
        // becomes \xc3 followed by a plain parenthesis.
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
        ++i;
    }
    return out;
}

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
        // Runs with the non-recursive mutex held, so a sink must not log or change the sink or
        // level itself.
        s.sink(level, line);
        return;
    }
    const std::string shown = escapeForLog(line);
    std::fprintf(stderr, "[%s] %s\n", logLevelName(level), shown.c_str());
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

// Sinks run under the global mutex, so once the old one is back no call can still be using
// `state_` when it is deleted. Nested captures must end in reverse order, as each restores what it
// found.
LogCapture::~LogCapture() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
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
