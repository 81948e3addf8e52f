/*
 * Draws a disc that fills from the top as a timed run passes, storing only a start tick and a
 * length, so that fraction can work out the progress from the clock at each draw.
 */
#include "client/scripts/craft_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/clock.h"

CraftRing::CraftRing() {
    set_name("CraftRing");
}

void CraftRing::set_progress(int64_t left_ms, int64_t total_ms) {
    // A length of at least 1 keeps fraction from dividing by zero.
    _total_ms = std::max<int64_t>(1, total_ms);
    const int64_t left = std::clamp<int64_t>(left_ms, 0, _total_ms);
    // The start is set back by the time already spent: with 3000 of 10000 ms left it lies 7000 ms
    // ago, so the disc opens at 0.7.
    _start_ms = Clock::ticks_ms() - (_total_ms - left);
    _loop = false;
    queue_redraw();
}

void CraftRing::set_cycle(int64_t elapsed_ms, int64_t total_ms) {
    _total_ms = std::max<int64_t>(1, total_ms);
    _start_ms = Clock::ticks_ms() - std::max<int64_t>(0, elapsed_ms);
    _loop = true;
    queue_redraw();
}

double CraftRing::fraction() const {
    const int64_t elapsed = Clock::ticks_ms() - _start_ms;
    if (_loop) {
        // In a loop of 1000 ms, 2500 ms elapsed leaves 500, half a disc.
        int64_t in_run = elapsed % _total_ms;
        if (in_run < 0) in_run += _total_ms;
        return static_cast<double>(in_run) / static_cast<double>(_total_ms);
    }
    return std::clamp(static_cast<double>(elapsed) / static_cast<double>(_total_ms), 0.0, 1.0);
}

void CraftRing::process(double) {
    queue_redraw();
}

void CraftRing::draw() {
    draw_circle({}, RADIUS + 1.0f, EDGE);
    draw_circle({}, RADIUS, BACK);
    const double f = fraction();
    if (f <= 0.0) return;
    // Rim segments grow with the slice, 8 for a quarter and 32 for a full disc; the minimum of 2
    // keeps a thin slice a real polygon.
    const int steps = std::max(2, static_cast<int>(32.0 * f));
    std::vector<Vec2> points;
    points.reserve(static_cast<size_t>(steps) + 2);
    points.emplace_back(0.0f, 0.0f);
    const double start = -std::numbers::pi / 2.0;
    for (int n = 0; n <= steps; ++n) {
        const double a = start + 2.0 * std::numbers::pi * f * n / steps;
        points.emplace_back(static_cast<float>(std::cos(a)) * RADIUS,
                            static_cast<float>(std::sin(a)) * RADIUS);
    }
    draw_polygon(points, FILL);
}
