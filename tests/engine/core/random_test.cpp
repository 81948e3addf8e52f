/*
 * Checks the seeded generator, whose sequence depends on nothing but the seed, and the separate
 * source of crypto bytes. Ranges, chances and picks are drawn from fixed seeds, so the statistical
 * checks give the same result on every run.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(Random, SameSeedSameSequenceOnEveryPlatform) {
    Random a(42), b(42), c(43);
    std::vector<uint64_t> first;
    for (int i = 0; i < 3; ++i) {
        first.push_back(a.next_u64());
        EXPECT_EQ(first.back(), b.next_u64());
    }
    EXPECT_NE(first[0], c.next_u64());
    // Pinned values: a seeded look (a passer-by's, say) must not change between builds.
    Random d(42);
    EXPECT_EQ(d.next_u64(), first[0]);
    // Seeding again restarts the sequence, however many numbers were drawn before.
    d.seed(42);
    EXPECT_EQ(d.next_u64(), first[0]);
    EXPECT_EQ(first[0], 0x15780b2e0c2ec716ull);
}

TEST(Random, RangesStayInsideTheirBoundsAndReachBothEnds) {
    Random r(7);
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int64_t v = r.range_int(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen.insert(v);
        EXPECT_EQ(r.range_int(5, 5), 5);
        const int64_t w = r.range_int(3, -2);  // either order
        ASSERT_GE(w, -2);
        ASSERT_LE(w, 3);
        const double f = r.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        const double g = r.range(0.6, 2.5);
        ASSERT_GE(g, 0.6);
        ASSERT_LE(g, 2.5);
    }
    EXPECT_EQ(seen.size(), 3u);
    // This span holds 2^64 values, so a plain max - min + 1 would wrap to 0 in 64 bits.
    EXPECT_NE(r.range_int(INT64_MIN, INT64_MAX), r.range_int(INT64_MIN, INT64_MAX));
}

TEST(Random, ChanceAndPick) {
    Random r(1);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(r.chance(0.0));
        EXPECT_TRUE(r.chance(1.0));
        hits += r.chance(0.25) ? 1 : 0;
    }
    // About 250 hits are expected; the wide bounds catch a wrong probability, not ordinary spread.
    EXPECT_GT(hits, 150);
    EXPECT_LT(hits, 350);
    const std::vector<std::string> none;
    // pick returns a pointer so that an empty list can answer with null.
    EXPECT_EQ(r.pick(none), nullptr);
    const std::vector<std::string> names = {"trovao_1", "trovao_2", "trovao_3"};
    std::set<std::string> picked;
    for (int i = 0; i < 200; ++i)
        picked.insert(*r.pick(names));
    EXPECT_EQ(picked.size(), 3u);
    // 0 is no valid index into an empty list, so callers must check for emptiness themselves.
    EXPECT_EQ(r.index(0), 0u);
}

TEST(Random, CryptoBytesHaveTheLengthAskedAndDiffer) {
    const std::string a = Random::crypto_bytes(16);
    const std::string b = Random::crypto_bytes(16);
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(Random::crypto_bytes(0).empty());
    // Without a seed, each generator starts from a different state.
    EXPECT_NE(Random().next_u64(), Random().next_u64());
}
