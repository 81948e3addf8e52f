/*
 * Checks that NameMatcher finds each place where one of its names stands in a text, overlapping
 * hits included. hits_of() and brute_force() turn the matcher's answer and a plain search into
 * sets of (name index, byte offset), so the order of hits does not matter. Fixed examples, seeded
 * random ones and the hit cap are covered.
 */
#include "client/core/name_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using HitSet = std::set<std::pair<uint32_t, uint32_t>>;  // (name, start)

HitSet hits_of(const NameMatcher& m, std::string_view text) {
    HitSet out;
    for (auto h : m.find_all(text))
        out.insert({h.name, h.start});
    return out;
}

HitSet brute_force(const std::vector<std::string>& names, std::string_view text) {
    HitSet out;
    for (uint32_t n = 0; n < names.size(); ++n) {
        // An empty name would be found at each offset, while the matcher reports none.
        if (names[n].empty()) continue;
        // Moving on by one byte, not by the name's length, keeps overlaps: "aa" in "aaa" is found
        // at 0 and 1.
        for (size_t at = text.find(names[n]); at != std::string_view::npos;
             at = text.find(names[n], at + 1)) {
            out.insert({n, uint32_t(at)});
        }
    }
    return out;
}

}  // namespace

TEST(NameMatcher, FindsEveryOccurrenceIncludingOverlapsAndSuffixes) {
    const std::vector<std::string> names = {"Pedra Lascada", "Pedra", "Lascada", "", "a"};
    NameMatcher m(names);
    const std::string text = "2 Pedra Lascada e Pedra";
    EXPECT_EQ(hits_of(m, text), brute_force(names, text));
    EXPECT_TRUE(hits_of(m, "").empty());
    EXPECT_TRUE(NameMatcher().find_all("Pedra").empty());
    // Multi-byte text is matched byte for byte.
    NameMatcher accents({"Ruínas", "ínas"});
    EXPECT_EQ(hits_of(accents, "das Ruínas"), (HitSet{{0, 4}, {1, 6}}));
}

TEST(NameMatcher, AgreesWithABruteForceSearch) {
    std::mt19937 rng(7);
    // Three letters and short names make overlaps, shared beginnings and names within names
    // frequent.
    auto word = [&](size_t max) {
        std::string s;
        for (size_t i = 0, n = 1 + rng() % max; i < n; ++i)
            s += "abc"[rng() % 3];
        return s;
    };
    for (int round = 0; round < 500; ++round) {
        std::set<std::string> unique;
        for (int i = 0, n = 1 + int(rng() % 8); i < n; ++i)
            unique.insert(word(4));
        std::vector<std::string> names(unique.begin(), unique.end());
        std::shuffle(names.begin(), names.end(), rng);
        NameMatcher m(names);
        std::string text = word(30);
        SCOPED_TRACE(text);
        ASSERT_EQ(hits_of(m, text), brute_force(names, text));
    }
}

TEST(NameMatcher, StopsCollectingAtTheCap) {
    std::vector<std::string> names;
    for (int len = 1; len <= 100; ++len)
        names.push_back(std::string(size_t(len), 'a'));
    // Uncapped, this would give 100 * 4097 - 5050 = 404650 hits.
    NameMatcher m(names);
    EXPECT_EQ(m.find_all(std::string(4096, 'a')).size(), NameMatcher::MAX_HITS);
}
