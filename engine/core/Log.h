// Logging: four levels, one process-wide sink. Logs go to standard error so that standard output
// stays free for machine-readable reports; tests swap the sink to read the exact lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* logLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

// The sink is the one process-wide piece of engine state: output streams are process-wide anyway,
// and request worker threads log too, so writes are serialised.
void setLogSink(LogSink sink);  // an empty sink restores the standard-error writer
void setLogLevel(LogLevel minimum);  // lines below it are dropped before any sink sees them
LogLevel logLevel();

// The line as it can be shown on a terminal: control characters (C0, DEL and C1, so no escape
// sequence reaches the terminal) and bytes that are not UTF-8 become \n, \r, \t or \xNN, \u0080
// ... \u009f; everything else is kept. The standard-error writer passes every line through it, so
// a name or file name from outside (a stored name, a list of names) cannot move the cursor,
// recolour the terminal or forge a line of its own.
std::string escapeForLog(std::string_view line);

void log(LogLevel level, std::string_view line);
inline void logDebug(std::string_view line) { log(LogLevel::Debug, line); }
inline void logInfo(std::string_view line) { log(LogLevel::Info, line); }
inline void logWarning(std::string_view line) { log(LogLevel::Warning, line); }
inline void logError(std::string_view line) { log(LogLevel::Error, line); }

// Records every line (all levels) while it lives, then restores the previous sink and level.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    bool contains(std::string_view fragment) const;
    int count(std::string_view fragment) const;
    void clear();

private:
    struct State;
    State* state_;
};

}  // namespace engine
