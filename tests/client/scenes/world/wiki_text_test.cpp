// What the library's search reads: markup without its tags or picture names, and the typed
// query trimmed and in lower case with its accents.
#include "client/scenes/world/wiki_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WikiPlainText, TagsAndPictureNamesAreNoText) {
    struct Case {
        const char* markup;
        const char* plain;
    };
    const Case cases[] = {
        {"[b]Força[/b] e [color=#e0a93a]ouro[/color]", "Força e ouro"},
        {"[font_size=12]Título[/font_size]\n\ntexto", "Título\n\ntexto"},
        {"[img=18]client/assets/ui/abilities/a.png[/img] Chave", " Chave"},
        {"[img]a.png[/img][img]b.png[/img]x", "x"},
        // A picture tag without its end hides only itself.
        {"[img=18]a.png sem fim", "a.png sem fim"},
        {"a [ sem fim", "a [ sem fim"},
        {"a ] b", "a ] b"},
        {"[[b]]", "]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(WikiText::plain(c.markup), c.plain);
    }
}

TEST(WikiQuery, TrimsAndLowersKeepingAccents) {
    EXPECT_EQ(WikiText::query("  ÁREA Verde\t"), "área verde");
    EXPECT_EQ(WikiText::query("   "), "");
    EXPECT_TRUE(WikiText::found_in("[b]Área[/b] segura", WikiText::query("ÁREA")));
    EXPECT_FALSE(WikiText::found_in("[b]Área[/b] segura", WikiText::query("area")));
    EXPECT_FALSE(WikiText::found_in("[color=#e0a93a]ouro[/color]", "color"));
    EXPECT_TRUE(WikiText::found_in("", ""));
}

}  // namespace
