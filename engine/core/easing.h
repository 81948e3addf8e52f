#pragma once

// The curves a tween step can follow. IN starts slow, OUT ends slow, IN_OUT does both.
enum class Ease {
    LINEAR,
    SINE_IN,
    SINE_OUT,
    SINE_IN_OUT,
    QUAD_IN,
    QUAD_OUT,
    QUAD_IN_OUT,
    CUBIC_OUT,
};

// Easing curves: progress 0..1 in, eased progress out (0 at 0, 1 at 1).
class Easing {
  public:
    // The eased progress; t is clamped to 0..1 first (NaN counts as 0).
    static double apply(Ease ease, double t);
};
