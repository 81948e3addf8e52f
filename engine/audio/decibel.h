#pragma once
#include <algorithm>
#include <cmath>

// Conversions between levels in decibels and linear gain factors.

// The level the engine treats as silence; linear_to_db never goes below it.
inline constexpr double SILENT_DB = -200.0;

// The gain factor of a level in decibels (0 dB is 1).
inline double db_to_linear(double db) {
    if (!std::isfinite(db)) return db > 0 ? 1e10 : 0.0;
    return std::pow(10.0, db / 20.0);
}

// The level in decibels of a gain factor; SILENT_DB for 0 or less.
inline double linear_to_db(double v) {
    if (!(v > 0.0)) return SILENT_DB;
    return std::max(SILENT_DB, 20.0 * std::log10(v));
}
