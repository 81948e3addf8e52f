#pragma once
#include <span>

#include "engine/core/random.h"

// The wind of a sand storm, synthesised sample by sample: a leaky random walk (brown noise)
// and a low-passed white noise, both swelled by the gust and faded with the storm. A pure
// function of its random generator and its two filter states, so a seeded generator always
// gives the same wind.
class SandWind {
  public:
    // Fills `out` with the next samples at gust g (0.55..1) and storm opacity (0..1); every
    // sample lies in [-1, 1].
    void fill(Random& rng, float gust, float opacity, std::span<float> out);
    // One sample.
    float next(Random& rng, float gust, float opacity);

    // The sample from the two filter states; the two parts together reach about 1.05 at a full
    // gust, and the stream takes [-1, 1].
    static float mix(float brown, float brown2, float gust, float opacity);

    float brown() const { return _brown; }
    float brown2() const { return _brown2; }

  private:
    float _brown = 0.0f;
    float _brown2 = 0.0f;
};
