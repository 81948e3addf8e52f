#include "client/scripts/ambience_loop.h"

#include <random>

void AmbienceLoop::ready() {
    const double span = stream() ? stream()->length_s() - 0.5 : 0.0;
    static std::mt19937_64 gen{std::random_device{}()};
    play(span > 0.0 ? std::uniform_real_distribution<double>(0.0, span)(gen) : 0.0);
}
