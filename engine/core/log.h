#pragma once
#include <functional>
#include <string>
#include <string_view>

// The platform log (stderr). Lines are written whole; outside text is passed as data, never as
// a format pattern. Tests can capture lines through a sink.
class Log {
  public:
    enum class Level { DEBUG = 0, INFO = 1, WARN = 2, ERROR = 3, NONE = 4 };
    using Sink = std::function<void(Level, std::string_view)>;

    // Writes one line at the given level when it is at or above the threshold.
    static void write(Level level, std::string_view line);
    static void debug(std::string_view line) { write(Level::DEBUG, line); }
    static void info(std::string_view line) { write(Level::INFO, line); }
    static void warn(std::string_view line) { write(Level::WARN, line); }
    static void error(std::string_view line) { write(Level::ERROR, line); }

    static void set_level(Level level);
    static Level level();
    // Replaces the output (nullptr restores stderr); returns the previous sink.
    static Sink set_sink(Sink sink);
};
