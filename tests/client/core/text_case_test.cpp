/*
 * Checks TextCase's changes of case, trimming and name comparison on accented UTF-8 text,
 * including a text cut off inside a character.
 */
#include "client/core/text_case.h"

#include <gtest/gtest.h>

TEST(TextCase, LettersOfPortugueseNamesChangeCaseAndOthersStay) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    // × and ÷ sit among the accented letters in Unicode but have no case, and ß stays as it is in
    // upper case.
    for (Case c : std::initializer_list<Case>{
             {"Porto Velho", "porto velho", "PORTO VELHO"},
             {"São Tomé", "são tomé", "SÃO TOMÉ"},
             {"Ação Ç ü Ÿ", "ação ç ü ÿ", "AÇÃO Ç Ü Ÿ"},
             {"Łódź", "łódź", "ŁÓDŹ"},
             {"x×÷ß 42 ☺", "x×÷ß 42 ☺", "X×÷ß 42 ☺"},
             {"", "", ""},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextCase::lower(c.text), c.lower);
        EXPECT_EQ(TextCase::upper(c.text), c.upper);
    }
    // Broken bytes never run past the text.
    EXPECT_EQ(TextCase::upper("a\xC3"), "A\xEF\xBF\xBD");
    EXPECT_EQ(TextCase::trim(" \t a b \n"), "a b");
    EXPECT_TRUE(TextCase::same_name("  LÚCIA ", "lúcia"));
    // Only spaces at the ends are ignored; one inside a name counts.
    EXPECT_FALSE(TextCase::same_name("Lu cia", "Lucia"));
}
