/*
 * Checks UTF-8 conversion, font metrics and line breaking, the last two against the default font.
 * Widths to wrap at are measured with that same font just before use, so the layout checks hold
 * for whatever face is loaded. The raster scale is static state of Font, so the tests that measure
 * set it themselves before taking a width.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/font.h"
#include "engine/render/text_layout.h"
#include "engine/render/utf8.h"

namespace {
// May return null. The skip stays with the caller because GTEST_SKIP only returns from the
// function it stands in.
std::shared_ptr<Font> font_or_skip() {
    return Font::default_font();
}
std::string line(const TextLayout& l, size_t i) {
    return Utf8::encode(l.lines()[i].text);
}
}  // namespace

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8::decode("a\xc3\xa7\xe2\x80\xa6"), (std::u32string{U'a', U'ç', U'…'}));
    EXPECT_EQ(Utf8::decode("\xff"), std::u32string(1, 0xfffd));
    // e2 announces three bytes and only two are there: each stray byte gives its own replacement
    // character, not one for the pair.
    EXPECT_EQ(Utf8::decode("\xe2\x80"), (std::u32string{0xfffd, 0xfffd}));  // cut short at the end
    EXPECT_EQ(Utf8::decode("\xc0\xaf"), (std::u32string{0xfffd, 0xfffd}));  // overlong
    EXPECT_EQ(Utf8::encode(U"ação»−"), "ação»−");
}

TEST(Font, CoversTheSymbolsOfTheTexts) {
    auto font = font_or_skip();
    if (!font) GTEST_SKIP() << "default face missing";
    for (char32_t c : std::u32string(U"ãçéêíóõúÁÉÇ…‹›·»−×")) {
        EXPECT_TRUE(font->has_glyph(c)) << static_cast<int>(c);
    }
}

TEST(Font, MeasuresAtThePhysicalSize) {
    auto font = font_or_skip();
    if (!font) GTEST_SKIP();
    Font::set_raster_scale(1.0f);
    float w10 = font->string_width("Carregando...", 10);
    float w20 = font->string_width("Carregando...", 20);
    EXPECT_GT(w10, 40.0f);
    // Glyph metrics need not grow exactly with the size, so doubling it is checked to within 15%
    // of w10.
    EXPECT_NEAR(w20, 2 * w10, w10 * 0.15f);
    EXPECT_FLOAT_EQ(font->string_width("", 10), 0.0f);
    // At a raster scale of 3 a 10 px text is measured from 30 px glyphs, in logical pixels.
    Font::set_raster_scale(3.0f);
    EXPECT_NEAR(font->string_width("Carregando...", 10), w10, w10 * 0.1f);
    // The scale outlives this test, so it goes back to 1.
    Font::set_raster_scale(1.0f);
}

TEST(TextLayout, WrapsAtBlanksAndSplitsLongWords) {
    auto font = font_or_skip();
    if (!font) GTEST_SKIP();
    Font::set_raster_scale(1.0f);
    // The extra pixel keeps rounding from pushing the second word off the first line.
    float w = font->string_width("Sem resposta", 10) + 1;
    TextLayout::Options o;
    o.width = w;
    o.wrap = true;
    TextLayout l(*font, 10, "Sem resposta do servidor", o);
    ASSERT_GE(l.lines().size(), 2u);
    EXPECT_EQ(line(l, 0), "Sem resposta");
    for (const auto& ln : l.lines())
        EXPECT_LE(ln.width, w);

    // A word longer than the line is split where it stops fitting.
    o.width = font->string_width("MMMM", 10) + 0.5f;
    // Ten letters at four to a line give 4 + 4 + 2.
    TextLayout split(*font, 10, "MMMMMMMMMM", o);
    ASSERT_EQ(split.lines().size(), 3u);
    EXPECT_EQ(line(split, 0), "MMMM");
    EXPECT_EQ(line(split, 2), "MM");

    // Hard breaks are kept, empty lines included.
    TextLayout hard(*font, 10, "a\n\nb", TextLayout::Options{});
    ASSERT_EQ(hard.lines().size(), 3u);
    EXPECT_EQ(line(hard, 1), "");
    EXPECT_NEAR(hard.height(), 3 * font->line_height(10), 0.01f);
}

TEST(TextLayout, EllipsisAndLineLimit) {
    auto font = font_or_skip();
    if (!font) GTEST_SKIP();
    Font::set_raster_scale(1.0f);
    float w = font->string_width("Carregando", 10);
    std::string cut = TextLayout::ellipsize(*font, 10, "Carregando o mapa", w);
    // The ellipsis takes three bytes in UTF-8. The size is tested first because size() - 3 would
    // wrap around on a shorter string.
    EXPECT_TRUE(cut.size() >= 3 && cut.compare(cut.size() - 3, 3, "…") == 0) << cut;
    EXPECT_LE(font->string_width(cut, 10), w);
    EXPECT_EQ(TextLayout::ellipsize(*font, 10, "curto", 500), "curto");

    TextLayout::Options o;
    o.width = w;
    o.wrap = true;
    o.max_lines = 1;
    o.ellipsis = true;
    TextLayout l(*font, 10, "um dois tres quatro cinco seis", o);
    ASSERT_EQ(l.lines().size(), 1u);
    EXPECT_TRUE(l.truncated());
    std::string first = line(l, 0);
    EXPECT_EQ(first.compare(first.size() - 3, 3, "…"), 0) << first;
}

TEST(TextLayout, VisibleRatioRevealsWithoutMovingBreaks) {
    auto font = font_or_skip();
    if (!font) GTEST_SKIP();
    Font::set_raster_scale(1.0f);
    TextLayout::Options o;
    o.width = font->string_width("abcd", 10) + 1;
    o.wrap = true;
    TextLayout full(*font, 10, "abcd efgh", o);
    o.visible_ratio = 0.75f;  // 6 of 8 characters
    TextLayout part(*font, 10, "abcd efgh", o);
    ASSERT_EQ(part.lines().size(), full.lines().size());
    // The blank at the break is not counted: 4 + 4 = 8, and 0.75 of that leaves four characters on
    // the first line and two on the second.
    EXPECT_EQ(part.total_chars(), 8u);
    EXPECT_EQ(line(part, 0), "abcd");
    EXPECT_EQ(line(part, 1), "ef");
    // A partly revealed line keeps its full width, so aligned text does not shift while it
    // appears.
    EXPECT_FLOAT_EQ(part.lines()[1].width, full.lines()[1].width);
    o.visible_ratio = 0.0f;
    EXPECT_EQ(line(TextLayout(*font, 10, "abcd efgh", o), 0), "");
}
