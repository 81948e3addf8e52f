#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

// A seedable pseudo-random generator (xoshiro256**, seeded through splitmix64): the same seed
// gives the same numbers on every run and platform. Not for secrets: crypto_bytes is.
class Random {
  public:
    // A generator seeded from the system's random source.
    Random();
    explicit Random(uint64_t seed) { this->seed(seed); }

    // Restarts the sequence of this seed.
    void seed(uint64_t seed);
    // 64 random bits.
    uint64_t next_u64();
    // 32 random bits.
    uint32_t randi() { return static_cast<uint32_t>(next_u64() >> 32); }
    // Uniform in [0, 1).
    double randf() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }
    // Uniform between lo and hi (lo + randf() * (hi - lo), so either order works).
    double range(double lo, double hi) { return lo + randf() * (hi - lo); }
    // Uniform whole number from lo to hi, both included (either order), without bias.
    int64_t range_int(int64_t lo, int64_t hi);
    // Uniform index in [0, n); 0 when n is 0.
    size_t index(size_t n);
    // True with probability p (p <= 0 never, p >= 1 always).
    bool chance(double p) { return randf() < p; }
    // A uniformly chosen element of a container, or nullptr when it is empty.
    template <class C>
    auto pick(const C& items) -> const typename C::value_type* {
        if (items.empty()) return nullptr;
        auto it = items.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index(items.size())));
        return &*it;
    }

    // The program's shared generator (main thread), seeded from the system at start.
    static Random& shared();
    // n bytes from the operating system's cryptographic random source.
    static std::string crypto_bytes(size_t n);

  private:
    uint64_t _s[4] = {1, 2, 3, 4};
};
