/*
 * Checks ServerPattern, which matches a whole text against a pattern with {name} gaps and returns
 * what filled each gap. Hand-written cases fix the rules, and a random comparison with std::regex
 * then looks for disagreements on small inputs. Both go through run(), which compiles and matches
 * in one step. The remaining tests call compile() themselves to check the expression length, the
 * group limit and long texts.
 */
#include "client/core/server_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

using Groups = std::vector<std::string>;

// Gives nullopt both when the pattern does not compile and when the text does not match, so an
// expected nullopt does not tell the two apart.
std::optional<Groups> run(std::string_view pattern, std::string_view text) {
    auto p = ServerPattern::compile(pattern);
    if (!p) return std::nullopt;
    auto m = p->match(text);
    if (!m) return std::nullopt;
    return Groups(m->begin(), m->end());
}

}  // namespace

TEST(ServerPattern, MatchesWholeTextsWithShortestGaps) {
    struct Case {
        const char* pattern;
        const char* text;
        std::optional<Groups> want;
    };
    // Earlier gaps take as little as they can and the last one takes what remains: in "a e b e c"
    // the first " e " ends group 0, leaving "b e c" for group 1. With nothing between two gaps,
    // the first stays empty.
    const Case cases[] = {
        {"Mochila cheia.", "Mochila cheia.", Groups{}},
        {"Mochila cheia.", "Mochila cheia!", std::nullopt},
        {"Mochila cheia.", "Mochila cheia. ", std::nullopt},  // whole text only
        {"Você recebeu {0}.", "Você recebeu 3 Pedra.", Groups{"3 Pedra"}},
        {"Você ganhou {0} de {1}", "Você ganhou 3 Pedra de Bandido", Groups{"3 Pedra", "Bandido"}},
        {"{0} e {1}", "a e b e c", Groups{"a", "b e c"}},
        {"{0}{1}", "abc", Groups{"", "abc"}},
        {"[{0}] (+{1})", "[x.y] (+2)", Groups{"x.y", "2"}},  // special characters are literal
        {"{0} e {1}", "a\nb e c", std::nullopt},             // a gap never crosses a line end
        {"{0}\n{1}", "linha um\nlinha dois", Groups{"linha um", "linha dois"}},
        {"{0}", "", Groups{""}},
        {"Nível {nivel} alcançado!", "Nível 12 alcançado!", Groups{"12"}},  // names unused
        {"a {b", "a xb", Groups{"x"}},  // a part without "}" is literal whole after its group
        {"a {b", "a b", Groups{""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " | " << c.text);
        EXPECT_EQ(run(c.pattern, c.text), c.want);
    }
}

TEST(ServerPattern, LengthCountsAnchorsEscapesAndGroups) {
    // ^Oi, (.*?)\.$  -> 2 + 4 + 5 + 2
    EXPECT_EQ(ServerPattern::compile("Oi, {0}.")->expression_length(), 13u);
    // Accented letters count once, as characters of the expression text.
    EXPECT_EQ(ServerPattern::compile("ã")->expression_length(), 3u);
    // Gaps count as groups even with no literal text around them.
    EXPECT_EQ(ServerPattern::compile("{0}{1}")->group_count(), 2u);
}

TEST(ServerPattern, TooManyGroupsCannotBeCompiled) {
    std::string p;
    // The <= makes one group more than the limit. Each "{x} " is four characters, so cutting four
    // below leaves exactly MAX_GROUPS; a repeated name still counts as a new group.
    for (size_t i = 0; i <= ServerPattern::MAX_GROUPS; ++i)
        p += "{x} ";
    EXPECT_FALSE(ServerPattern::compile(p).has_value());
    p.resize(p.size() - 4);
    EXPECT_TRUE(ServerPattern::compile(p).has_value());
}

// The matcher must agree with a backtracking engine's lazy groups on every small case.
TEST(ServerPattern, AgreesWithABacktrackingEngineOnRandomSmallCases) {
    // A fixed seed with plain remainders gives the same cases on every run and with every standard
    // library, which the library's distributions do not promise.
    std::mt19937 rng(12345);
    // So few characters make matches frequent, while the newline tests the line rule and the dot
    // tests escaping.
    const std::string alphabet = "ab \n.";
    auto random_text = [&](size_t max_len) {
        std::string s;
        size_t len = rng() % (max_len + 1);
        for (size_t i = 0; i < len; ++i)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    auto escape = [](const std::string& lit) {
        std::string out;
        for (char c : lit) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
            out += c;
        }
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        size_t groups = rng() % 4;
        std::string pattern, expr = "^";
        for (size_t g = 0; g <= groups; ++g) {
            std::string lit = random_text(2);
            // Literals get no line ends, so a newline in a text can only fall to a gap, which must
            // refuse it.
            for (char& c : lit)
                c = c == '\n' ? 'b' : c;
            pattern += lit;
            expr += escape(lit);
            if (g < groups) {
                pattern += "{" + std::to_string(g) + "}";
                // Spells out the characters a gap may not cross, and the lazy *? asks for the
                // shortest gaps first.
                expr += "([^\\n\\r]*?)";
            }
        }
        expr += "$";
        std::regex re(expr);
        for (int t = 0; t < 8; ++t) {
            std::string text = random_text(9);
            std::smatch m;
            std::optional<Groups> want;
            if (std::regex_match(text, m, re)) {
                Groups g;
                // Entry 0 is the whole match, so the groups start at 1.
                for (size_t i = 1; i < m.size(); ++i)
                    g.push_back(m[i].str());
                want = g;
            }
            SCOPED_TRACE(testing::Message() << "pattern [" << pattern << "] text [" << text << "]");
            // ASSERT ends the test at the first mismatch, and the trace above names its pattern
            // and text.
            ASSERT_EQ(run(pattern, text), want);
        }
    }
}

TEST(ServerPattern, LongTextsWithManyCandidateSplits) {
    // Texts that make a backtracking engine go quadratic or deeper: many candidate splits.
    std::string text(4096, 'a');
    auto p = ServerPattern::compile("{0}a{1}a{2}a{3}b");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->match(text).has_value());
    text.back() = 'b';
    auto m = p->match(text);
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)[0], "");
    // The three "a" literals take the first three letters and "b" the last, so group 3 holds the
    // other 4092.
    EXPECT_EQ((*m)[3].size(), 4096u - 4u);
}
