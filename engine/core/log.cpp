/*
 * Filters lines by an atomic threshold, then passes each to the sink or stderr under one mutex, so
 * lines from several threads do not mix.
 */
#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_mutex;
Log::Sink g_sink;
std::atomic<int> g_level{static_cast<int>(Log::Level::INFO)};

const char* tag(Log::Level level) {
    switch (level) {
        case Log::Level::DEBUG:
            return "debug";
        case Log::Level::INFO:
            return "info";
        case Log::Level::WARN:
            return "warn";
        case Log::Level::ERROR:
            return "error";
        default:
            return "";
    }
}
}  // namespace

void Log::write(Level level, std::string_view line) {
    if (static_cast<int>(level) < g_level.load()) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    // The sink runs with g_mutex held, so it must not log or call set_sink() itself.
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    // A string_view need not end in a null character, so the precision tells fprintf where to
    // stop.
    std::fprintf(stderr, "[%s] %.*s\n", tag(level), static_cast<int>(line.size()), line.data());
}

void Log::set_level(Level level) {
    g_level.store(static_cast<int>(level));
}

Log::Level Log::level() {
    return static_cast<Level>(g_level.load());
}

Log::Sink Log::set_sink(Sink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}
