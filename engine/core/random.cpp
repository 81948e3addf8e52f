/*
 * Expands one 64-bit seed into four state words, then advances them for each number drawn. Sodium
 * supplies the seed of a default-constructed generator and the output of crypto_bytes().
 */
#include "engine/core/random.h"

#include <sodium.h>

#include <utility>

#include "engine/core/log.h"

namespace {
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) {
    // k must be 1 to 63, since a shift by 64 is undefined.
    return (x << k) | (x >> (64 - k));
}

void ensure_sodium() {
    static const bool ok = sodium_init() >= 0;
    if (!ok) Log::error("Random: the cryptographic library did not start");
}
}  // namespace

Random::Random() {
    const std::string b = crypto_bytes(8);
    uint64_t s = 0;
    for (unsigned char c : b)
        s = (s << 8) | c;
    seed(s);
}

void Random::seed(uint64_t seed) {
    uint64_t x = seed;
    // The four outputs differ from one another, so the state cannot be all zero, from which the
    // generator would return zeros forever.
    for (auto& w : _s)
        w = splitmix64(x);
}

uint64_t Random::next_u64() {
    const uint64_t result = rotl(_s[1] * 5, 7) * 9;
    const uint64_t t = _s[1] << 17;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = rotl(_s[3], 45);
    return result;
}

int64_t Random::range_int(int64_t lo, int64_t hi) {
    if (lo > hi) std::swap(lo, hi);
    // Unsigned subtraction cannot overflow, even from INT64_MIN to INT64_MAX; that full range is
    // handled next because span + 1 would wrap to 0.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    if (span == UINT64_MAX) return static_cast<int64_t>(next_u64());
    const uint64_t n = span + 1;
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % n);
    // Draws at or above limit, a multiple of n, are repeated. For 1 to 6, n is 6, and a draw of 20
    // gives 1 + 20 % 6 = 3.
    uint64_t r = next_u64();
    while (r >= limit)
        r = next_u64();
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + r % n);
}

size_t Random::index(size_t n) {
    if (n == 0) return 0;
    return static_cast<size_t>(range_int(0, static_cast<int64_t>(n - 1)));
}

Random& Random::shared() {
    static Random r;
    return r;
}

std::string Random::crypto_bytes(size_t n) {
    ensure_sodium();
    std::string out(n, '\0');
    if (n) randombytes_buf(out.data(), n);
    return out;
}
