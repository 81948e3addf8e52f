/*
 * Checks TextFormat::fill, which puts arguments into printf-like patterns in order. The first test
 * covers the supported placeholders, and the others what happens when arguments and pattern do not
 * agree or an argument itself looks like a pattern.
 */
#include "client/core/text_format.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextFormat, FillsThePlaceholdersThePatternsUse) {
    struct Case {
        std::string got, want;
    };
    // Width includes the sign, so -3 under %02d needs no zero. %d cuts 2.9 down to 2, and the
    // large integer is 2^53 + 1, which a double cannot hold, so it must stay an integer
    // throughout.
    const Case cases[] = {
        {TextFormat::fill("Nível %d · %s · %s", 7, "Mecânico", "Porto Velho"),
         "Nível 7 · Mecânico · Porto Velho"},
        {TextFormat::fill("%02d:%02d", 5, 7), "05:07"},
        {TextFormat::fill("%02d", -3), "-3"},
        {TextFormat::fill("%02d", 123), "123"},
        {TextFormat::fill("%+d de defesa", 4), "+4 de defesa"},
        {TextFormat::fill("%+d de defesa", -2), "-2 de defesa"},
        {TextFormat::fill("%+d", 0), "+0"},
        {TextFormat::fill("%.1f s", 2.26), "2.3 s"},
        {TextFormat::fill("%.1f s", 3), "3.0 s"},
        {TextFormat::fill("+%d%% por %d min", 10, 30), "+10% por 30 min"},
        {TextFormat::fill("100%%"), "100%"},
        {TextFormat::fill("%s cash", std::string("1.234")), "1.234 cash"},
        {TextFormat::fill("%d", 2.9), "2"},
        {TextFormat::fill("%d", int64_t(9007199254740993)), "9007199254740993"},
        {TextFormat::fill("%s", 1.5), "1.5"},
        {TextFormat::fill("%s", 42), "42"},
        {TextFormat::fill("%5s|", "ab"), "   ab|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(TextFormat, OutsideTextInAnArgumentIsNeverReadAsAPattern) {
    // A server or player text full of placeholders goes in as it stands.
    EXPECT_EQ(TextFormat::fill("Jogador: %s (%d)", "%s%n%d%%", 3), "Jogador: %s%n%d%% (3)");
    // The inserted "%s" is not scanned again, so "b" still goes to the pattern's second
    // placeholder.
    EXPECT_EQ(TextFormat::fill("%s e %s", "%s", "b"), "%s e b");
}

TEST(TextFormat, MissingArgumentsAndUnknownSequencesStayAsWritten) {
    EXPECT_EQ(TextFormat::fill("%s de %s", "a"), "a de %s");
    EXPECT_EQ(TextFormat::fill("sem nada %d"), "sem nada %d");
    // Neither "% o" nor "%x" is taken as a placeholder, so the 1 goes unused.
    EXPECT_EQ(TextFormat::fill("50% off %x %", 1), "50% off %x %");
    EXPECT_EQ(TextFormat::fill("%s", "a", "b", 3), "a");  // extra arguments are ignored
    EXPECT_EQ(TextFormat::fill("%d", "doze"), "doze");    // a text where a number was meant
    // An absurd width is not a placeholder: nothing huge is built.
    EXPECT_EQ(TextFormat::fill("%999999999d", 1), "%999999999d");
}
