/*
 * Limits progress to 0..1, then puts it through the formula of the chosen curve; no state is kept
 * between calls.
 */
#include "engine/core/easing.h"

#include <cmath>
#include <numbers>

double Easing::apply(Ease ease, double t) {
    // Written as a negation because NaN fails every comparison and so also returns here.
    if (!(t > 0.0)) return 0.0;
    if (t >= 1.0) return 1.0;
    constexpr double PI = std::numbers::pi;
    switch (ease) {
        case Ease::LINEAR:
            return t;
        case Ease::SINE_IN:
            return 1.0 - std::cos(t * PI / 2.0);
        case Ease::SINE_OUT:
            return std::sin(t * PI / 2.0);
        case Ease::SINE_IN_OUT:
            return -(std::cos(PI * t) - 1.0) / 2.0;
        case Ease::QUAD_IN:
            return t * t;
        case Ease::QUAD_OUT:
            return 1.0 - (1.0 - t) * (1.0 - t);
        case Ease::QUAD_IN_OUT:
            // The halves meet at 0.5; t = 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
            return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2.0) / 2.0;
        case Ease::CUBIC_OUT:
            return 1.0 - std::pow(1.0 - t, 3.0);
    }
    return t;
}
