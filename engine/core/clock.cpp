/*
 * Answers from the system clocks or from manual values, as one flag decides on each read.
 */
#include "engine/core/clock.h"

#include <atomic>
#include <chrono>

namespace {
const auto g_start = std::chrono::steady_clock::now();
std::atomic<bool> g_manual{false};
std::atomic<int64_t> g_manual_us{0};
std::atomic<int64_t> g_manual_wall_ms{0};
}  // namespace

int64_t Clock::ticks_us() {
    if (g_manual.load()) return g_manual_us.load();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 g_start)
        .count();
}

int64_t Clock::ticks_ms() {
    return ticks_us() / 1000;
}

int64_t Clock::wall_ms() {
    if (g_manual.load()) return g_manual_wall_ms.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Clock::set_manual(int64_t ticks_ms, int64_t wall_ms) {
    // Held in microseconds, so 5 ms is stored as 5000 and ticks_ms divides it back.
    g_manual_us.store(ticks_ms * 1000);
    g_manual_wall_ms.store(wall_ms);
    // Set last, so a thread that sees manual mode also sees the new times.
    g_manual.store(true);
}

void Clock::advance(int64_t ms) {
    g_manual_us.fetch_add(ms * 1000);
    g_manual_wall_ms.fetch_add(ms);
}

void Clock::set_wall_ms(int64_t wall_ms) {
    // Does not switch modes: wall_ms shows this value only while the clock is manual.
    g_manual_wall_ms.store(wall_ms);
}

bool Clock::is_manual() {
    return g_manual.load();
}

void Clock::set_real() {
    g_manual.store(false);
}
