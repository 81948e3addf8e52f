/*
 * Paints the interface pictures in memory and checks them against what uses them: the slice and
 * icon tables of UiKit and the sample profession guide. Those tests index the painted list by path
 * and look up each name they expect. One more test compares the painted pixels with the files in
 * the tree. Files are found through VELDRUN_SOURCE_DIR, so the working directory does not matter.
 */
#include "tools/gen_ui_art/ui_art_painter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "client/ui/ui_kit.h"
#include "engine/io/json.h"
#include "veldrun/build_settings.h"

namespace {

// Holds pointers into the given list, so callers keep that list in a local for as long as they use
// the map. Two pictures with the same path collapse into one entry, which the size check in the
// first test relies on.
std::map<std::string, const Image*> by_path(const std::vector<UiArtPainter::Picture>& all) {
    std::map<std::string, const Image*> out;
    for (const auto& p : all)
        out[p.path] = &p.image;
    return out;
}

}  // namespace

TEST(UiArtPainter, EveryPieceIsPaintedLargeEnoughForItsMargins) {
    const auto all = UiArtPainter::paint_all();
    const auto pics = by_path(all);
    EXPECT_EQ(pics.size(), all.size());  // no path twice
    for (const auto& row : UiKit::SLICES) {
        SCOPED_TRACE(row.piece);
        auto it = pics.find("ui/" + std::string(row.piece) + ".png");
        ASSERT_NE(it, pics.end());
        const Image& img = *it->second;
        // The margins are worked out for the painted size and equal the table's only when the
        // picture is large enough for them.
        auto m = UiKit::slice_margins(row.piece, img.width(), img.height());
        EXPECT_EQ(m.h, row.h);  // not capped: the picture keeps a middle
        EXPECT_EQ(m.v, row.v);
        // The mini map shows through its frame; every other piece has a middle.
        if (row.piece != "minimap_frame") {
            EXPECT_GT(img.get_pixel(img.width() / 2, img.height() / 2).a, 0.0f);
        }
    }
    EXPECT_TRUE(pics.count("ui/emblem.png"));
}

TEST(UiArtPainter, EveryKitIconIsPainted) {
    const auto all = UiArtPainter::paint_all();
    const auto pics = by_path(all);
    // This name is added by hand to those from the two tables. A name found twice is just checked
    // twice.
    std::vector<std::string> names{"check"};
    for (auto& r : UiKit::ICON_ONLY)
        names.emplace_back(r.icon);
    for (auto& r : UiKit::ICON_WITH_TEXT)
        names.emplace_back(r.icon);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        auto it = pics.find("ui/icons/" + n + ".png");
        ASSERT_NE(it, pics.end());
        const Image& img = *it->second;
        int painted = 0;
        // Each comparison adds 0 or 1, so faint edge pixels with an alpha of 0.5 or less do not
        // count as painted.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                painted += img.get_pixel(x, y).a > 0.5f;
        // At least 13 solid pixels are needed, which rules out an empty or nearly empty icon.
        EXPECT_GT(painted, 12);
        // The width limit for icons without text is applied to the icons with text as well.
        EXPECT_LE(img.width(), UiKit::ICON_ONLY_MAX_W);
    }
}

// The pictures in the source tree are what the tool paints today: rerun it after changing it.
TEST(UiArtPainter, TheGeneratedArtInTheTreeIsUpToDate) {
    for (const auto& p : UiArtPainter::paint_all()) {
        SCOPED_TRACE(p.path);
        Image file =
            Image::load(std::string(VELDRUN_SOURCE_DIR) + "/client/assets/generated/" + p.path);
        // A file that cannot be loaded ends the test here, before its size and pixels are looked
        // at.
        ASSERT_FALSE(file.empty()) << "run ./veldrun gen-ui-art";
        EXPECT_EQ(file.width(), p.image.width());
        EXPECT_EQ(file.height(), p.image.height());
        // The buffers are compared inside EXPECT_TRUE, so a mismatch prints the hint and not the
        // pixel data.
        EXPECT_TRUE(file.data() == p.image.data()) << "run ./veldrun gen-ui-art";
    }
}

namespace {

// Every picture the sample profession guide shows has a placeholder: each vocation's workplace
// and the fixed pictures of the production, skills and city pages.
TEST(UiArtPainter, EveryPictureOfTheSampleProfessionGuideIsPainted) {
    const auto all = UiArtPainter::paint_all();
    const auto pics = by_path(all);
    std::ifstream in(std::string(VELDRUN_SOURCE_DIR) + "/shared/data/profession_guide.json");
    std::stringstream text;
    text << in.rdbuf();
    auto guide = JsonIo::parse_object(text.str());
    ASSERT_TRUE(guide);
    std::vector<std::string> names{"skills_pericias", "skills_producao", "producao_tela",
                                   "producao_ferramenta", "prefeito"};
    // A vocation without a photo falls back to its id: with the id "x" the picture expected is
    // guide/local_x.png.
    for (const auto& [id, entry] : jobj(*guide, "vocations").items())
        names.push_back("local_" + jstr(entry, "photo", id));
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        // Being an EXPECT, this goes on after a miss, so one run reports all the missing pictures.
        EXPECT_TRUE(pics.count("guide/" + n + ".png"));
    }
}

}  // namespace
