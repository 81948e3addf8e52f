/*
 * Checks the rules of UiKit that need no scene, window or picture files, by calling its static
 * functions and reading its tables directly. Sizes go in as plain numbers and the presence of art
 * as a predicate, so each case states its whole input. The same margin and icon rules are checked
 * on real styles and buttons in the UiKit fixture tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/ui/ui_kit.h"

TEST(UiKitRules, NineSliceMarginsAreCappedByTheImage) {
    // Each row gives a piece, its image size, and the wanted side margin, top and bottom margin
    // and content margin.
    struct Case {
        const char* piece;
        int w, h;
        int mh, mv, c;
    };
    // The rows fit a cap of (size - 1) / 2 in whole numbers, which leaves at least one middle
    // pixel between two margins: 9 wide gives 4, 16 gives 7, and sizes 1 and 0 give 0. The content
    // margin is not capped, so a 1x1 button still has 6.
    for (auto c : std::initializer_list<Case>{
             {"button", 64, 32, 8, 6, 6},
             {"button", 9, 32, 4, 6, 6},  // side margins of 4, not 8
             {"button", 1, 1, 0, 0, 6},
             {"button", 0, 0, 0, 0, 6},
             {"frame", 48, 48, 8, 8, 12},
             {"frame", 16, 10, 7, 4, 12},
             {"titlebar", 64, 24, 16, 7, 4},
             {"scroll_bg", 8, 32, 3, 8, 0},
             {"zone_banner", 20, 20, 9, 6, 4},
             {"unknown_piece", 32, 32, 6, 6, 6},
             {"unknown_piece", 5, 32, 2, 6, 6},
         }) {
        SCOPED_TRACE(testing::Message() << c.piece << " " << c.w << "x" << c.h);
        auto m = UiKit::slice_margins(c.piece, c.w, c.h);
        EXPECT_EQ(m.h, c.mh);
        EXPECT_EQ(m.v, c.mv);
        EXPECT_EQ(m.content, c.c);
    }
}

TEST(UiKitRules, OnlyFramedPiecesRepeatTheirEdges) {
    for (auto p : {"frame", "panel", "slot", "tooltip", "minimap_frame"})
        EXPECT_TRUE(UiKit::tiled_piece(p)) << p;
    for (auto p : {"button", "inset", "titlebar", "bar_bg", "scroll_grabber", "toast"})
        EXPECT_FALSE(UiKit::tiled_piece(p)) << p;
}

TEST(UiKitRules, TheTablesHoldNoBlankOrRepeatedText) {
    // One set serves both icon tables, so a text may not stand in both of them either. Rows are
    // found by their text, and a repeat would leave two candidates for one button.
    std::set<std::string_view> seen;
    for (auto& r : UiKit::ICON_ONLY) {
        EXPECT_FALSE(r.text.empty());
        EXPECT_TRUE(seen.insert(r.text).second) << r.text;
    }
    for (auto& r : UiKit::ICON_WITH_TEXT) {
        EXPECT_FALSE(r.text.empty());
        EXPECT_TRUE(seen.insert(r.text).second) << r.text;
    }
    std::set<std::string_view> pieces;
    for (auto& r : UiKit::SLICES)
        EXPECT_TRUE(pieces.insert(r.piece).second) << r.piece;
    // These sizes are pinned, so adding or removing a row in either table means changing the
    // number here as well.
    EXPECT_EQ(UiKit::ICON_WITH_TEXT.size(), 21u);
    EXPECT_EQ(UiKit::SLICES.size(), 32u);
}

TEST(UiKitRules, AutoIconForEveryRowWithAndWithoutTheArt) {
    // The predicate answers whether the art for an icon name exists, which lets both cases run
    // without any files.
    auto all = [](std::string_view) { return true; };
    auto none = [](std::string_view) { return false; };
    for (auto& r : UiKit::ICON_ONLY) {
        SCOPED_TRACE(r.text);
        auto with = UiKit::auto_icon_plan(r.text, all);
        EXPECT_EQ(with.kind, UiKit::AutoIcon::Kind::ICON_ONLY);
        EXPECT_EQ(with.icon, r.icon);
        EXPECT_EQ(with.tooltip, r.tooltip);
        // Without its art an icon-only row gives no plan at all, so the button keeps its text
        // instead of ending up empty.
        EXPECT_EQ(UiKit::auto_icon_plan(r.text, none).kind, UiKit::AutoIcon::Kind::NONE);
    }
    for (auto& r : UiKit::ICON_WITH_TEXT) {
        SCOPED_TRACE(r.text);
        auto with = UiKit::auto_icon_plan(r.text, all);
        EXPECT_EQ(with.kind, UiKit::AutoIcon::Kind::WITH_TEXT);
        EXPECT_EQ(with.icon, r.icon);
        // The look-up of the icon itself happens when it is put on the button.
        EXPECT_EQ(UiKit::auto_icon_plan(r.text, none).kind, UiKit::AutoIcon::Kind::WITH_TEXT);
    }
}

TEST(UiKitRules, AutoIconMatchesTheTrimmedTextExactly) {
    auto all = [](std::string_view) { return true; };
    using K = UiKit::AutoIcon::Kind;
    // Spaces and tabs are trimmed from both ends before the look-up, but letter case and accents
    // must match.
    EXPECT_EQ(UiKit::auto_icon_plan("  X \t", all).kind, K::ICON_ONLY);
    EXPECT_EQ(UiKit::auto_icon_plan("x", all).kind, K::NONE);
    // The minus sign U+2212 and the plain hyphen are different characters, and each needs its own
    // match.
    EXPECT_EQ(UiKit::auto_icon_plan("\u2212", all).icon, "btn_menos");
    EXPECT_EQ(UiKit::auto_icon_plan("-", all).tooltip, "Menos");
    EXPECT_EQ(UiKit::auto_icon_plan(" Cancelar ", all).icon, "btn_cancelar");
    EXPECT_EQ(UiKit::auto_icon_plan("cancelar", all).kind, K::NONE);
    EXPECT_EQ(UiKit::auto_icon_plan("Avancar", all).kind, K::NONE);
    EXPECT_EQ(UiKit::auto_icon_plan("", all).kind, K::NONE);
    // An icon-only text whose art is missing is not looked up among the texts with icons.
    auto only_voltar = [](std::string_view icon) { return icon == "btn_mapa"; };
    // The predicate accepts btn_mapa alone, so the art for "<" counts as missing.
    EXPECT_EQ(UiKit::auto_icon_plan("<", only_voltar).kind, K::NONE);
}

TEST(UiKitRules, NoticesSplitOnCrLfIntoFeedEntries) {
    using V = std::vector<std::string>;
    EXPECT_EQ(UiKit::notice_entries("Vendido."), (V{"» Vendido."}));
    EXPECT_EQ(UiKit::notice_entries("Um\r\nDois"), (V{"» Um", "» Dois"}));
    EXPECT_EQ(UiKit::notice_entries("Um\nDois"), (V{"» Um\nDois"}));
    EXPECT_EQ(UiKit::notice_entries("\r\nUm\r\n\r\nDois\r\n"), (V{"» Um", "» Dois"}));
    // The split is at the last CR and the LF, so the extra CR before them stays in the first
    // entry.
    EXPECT_EQ(UiKit::notice_entries("Um\r\r\nDois"), (V{"» Um\r", "» Dois"}));
    EXPECT_EQ(UiKit::notice_entries(""), V{});
    EXPECT_FALSE(UiKit::shows_text(" \t\r\n"));
    EXPECT_FALSE(UiKit::shows_text(""));
    EXPECT_TRUE(UiKit::shows_text(" ok "));
}

TEST(UiKitRules, PrintableTextHasNoControlsAndIsCutWholeLetter) {
    // max counts bytes, not letters, and a letter that would cross the limit is left out whole.
    struct Case {
        std::string_view text;
        size_t max;
        bool keep_lf;
        std::string_view want;
    };
    using namespace std::string_view_literals;
    // Each control character becomes one space, DEL included, and keep_lf spares the line feed
    // alone. The sv suffix keeps the length of "a\0b" at 3, where a plain literal would end at the
    // zero byte.
    for (auto c : std::initializer_list<Case>{
             {"plain %s {0} <b>", 100, false, "plain %s {0} <b>"},
             {"a\nb\r\tc\x7f"
              "d",
              100, false, "a b  c d"},
             {"a\nb\r\n", 100, true, "a\nb \n"},
             {"a\0b"sv, 100, false, "a b"},
             {"abcdef", 4, false, "abcd"},
             {"aé", 2, false, "a"},  // "é" is two bytes: not split
             {"aéz", 3, false, "aé"},
             {"\xe2\x82\xac\xe2\x82\xac", 5, false, "\xe2\x82\xac"},  // three-byte letters
             {"", 10, false, ""},
             {"abc", 0, false, ""},
         }) {
        EXPECT_EQ(UiKit::printable(c.text, c.max, c.keep_lf), c.want) << c.text;
    }
}
