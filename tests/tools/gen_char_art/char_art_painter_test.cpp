/*
 * Checks the character painter against the sample costume and appearance data. One test walks each
 * costume, sex, action and direction and looks up its strip, portrait and hand list in the painted
 * set. Another looks at single pixels for exact colours and mirroring, and the last compares the
 * whole set with the files in the tree. Paths are relative, so the tests have to run from the
 * source root.
 */
#include "tools/gen_char_art/char_art_painter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/io/vfs.h"

namespace {

// A file that is missing or does not parse gives an empty object, not a failure. Loops over it
// would then check nothing, which is why the first test asserts that the costume list has entries.
Json sample(const char* name) {
    auto text = Vfs::read_file(std::filesystem::path("shared/data") / name);
    return text ? JsonIo::parse_object(*text).value_or(Json::object()) : Json::object();
}

// The map points into the given list, so the list has to stay alive and unchanged while the map is
// used. A repeated path replaces the earlier entry, which makes the map smaller than the list.
std::map<std::string, const CharArtPainter::File*> by_path(
    const std::vector<CharArtPainter::File>& all) {
    std::map<std::string, const CharArtPainter::File*> out;
    for (const auto& f : all)
        out[f.path] = &f;
    return out;
}

}  // namespace

TEST(CharArtPainter, EveryCostumeSexActionAndDirectionGetsAStripWithHands) {
    const Json costumes = sample("costumes.json");
    const Json appearance = sample("appearance.json");
    ASSERT_FALSE(jarr(costumes, "costumes").empty());
    const auto all = CharArtPainter::paint_all(costumes, appearance);
    const auto files = by_path(all);
    EXPECT_EQ(files.size(), all.size());  // no path twice
    const std::string dir = "client/assets/generated/chars/";
    for (const Json& c : jarr(costumes, "costumes")) {
        const std::string file = jstr(c, "file");
        // One costume is painted on a 64 pixel grid and the others on 32; frame height and frame
        // count below both follow from this side.
        const int side = file == CharArtPainter::HIRES_COSTUME ? 64 : 32;
        for (const char* sex : {"male", "female"}) {
            SCOPED_TRACE(file + " " + sex);
            auto h = files.find(dir + file + "_" + sex + "_hands.json");
            ASSERT_NE(h, files.end());
            const Json hands = JsonIo::parse_object(h->second->text).value_or(Json::object());
            ASSERT_NE(files.find(dir + file + "_" + sex + ".png"), files.end());  // portrait
            for (auto a = jobj(costumes, "actions").begin(); a != jobj(costumes, "actions").end();
                 ++a) {
                for (const Json& d : jarr(costumes, "directions")) {
                    const std::string anim = a.key() + "_" + as_str(d);
                    auto it = files.find(dir + file + "_" + sex + "_" + anim + ".png");
                    ASSERT_NE(it, files.end()) << anim;
                    const Image& img = it->second->image;
                    EXPECT_EQ(img.height(), side) << anim;
                    // Frames sit side by side in one row, so the width divides evenly by the side:
                    // a strip 96 pixels wide at side 32 holds 3 frames, the fewest accepted.
                    EXPECT_EQ(img.width() % side, 0) << anim;
                    const size_t frames = size_t(img.width() / side);
                    EXPECT_GE(frames, 3u) << anim;
                    // One hand per frame, except the fallen frames of "die"; inside the grid.
                    const Json& list = jarr(hands, anim);
                    if (a.key() != "die") {
                        EXPECT_EQ(list.size(), frames) << anim;
                    }
                    for (const Json& spot : list) {
                        // Hand spots stay on a 0 to 31 grid for the 64 pixel costume as well; the
                        // limits do not grow with side.
                        EXPECT_GE(as_int(spot[0]), 0);
                        EXPECT_LE(as_int(spot[0]), 31);
                        EXPECT_GE(as_int(spot[1]), 0);
                        EXPECT_LE(as_int(spot[1]), 31);
                    }
                }
            }
        }
    }
    // The sprites that the appearance options name must be among the painted files too.
    for (const Json& o : jarr(jobj(appearance, "sex"), "options"))
        EXPECT_NE(files.find(dir + jstr(o, "sprite") + ".png"), files.end());
    EXPECT_NE(files.find("client/assets/chars/survivor_test.png"), files.end());
}

TEST(CharArtPainter, BodiesAreDrawnInTheSourceColoursOfThePaletteSwap) {
    const Json appearance = sample("appearance.json");
    const auto pal = CharArtPainter::palette_from(appearance);
    auto strip = CharArtPainter::paint_strip("survivor", "female", "walk", "south", pal, false);
    std::set<uint32_t> seen;
    for (int y = 0; y < strip.image.height(); ++y)
        for (int x = 0; x < strip.image.width(); ++x)
            seen.insert(strip.image.get_rgba8(x, y));
    for (const char* part : {"skin", "hair", "shirt", "pants"}) {
        // Each listed source colour has to occur exactly, so this one strip must use every shade
        // of all four parts.
        for (const Json& from : jarr(jobj(appearance, part), "from")) {
            SCOPED_TRACE(as_str(from));
            EXPECT_TRUE(seen.count(Color::from_hex(as_str(from)).to_rgba8()));
        }
    }
    // Nothing is blended: every pixel is opaque or clear.
    for (uint32_t c : seen)
        EXPECT_TRUE((c >> 24) == 0 || (c >> 24) == 255);
    // West is east mirrored, and its hands with it.
    auto east = CharArtPainter::paint_strip("survivor", "male", "attack", "east", pal, false);
    auto west = CharArtPainter::paint_strip("survivor", "male", "attack", "west", pal, false);
    // Mirroring happens inside a frame: column 20 of the first east frame lands in column 31 - 20
    // = 11 of the first west frame.
    EXPECT_EQ(west.image.get_rgba8(31 - 20, 20), east.image.get_rgba8(20, 20));
    // Index 1 is compared with index 1, so the order of the hands is kept and only x is flipped.
    EXPECT_EQ(as_int(west.hands[1][0]), 31 - as_int(east.hands[1][0]));
}

TEST(CharArtPainter, TheCommittedArtIsWhatTheToolPaintsNow) {
    const auto all = CharArtPainter::paint_all(sample("costumes.json"), sample("appearance.json"));
    for (const auto& f : all) {
        SCOPED_TRACE(f.path);
        // An entry with an empty image is a text file, such as a hand list.
        if (f.image.empty()) {
            // A missing file reads as empty text here and so differs from whatever text was
            // painted.
            EXPECT_EQ(Vfs::read_file(f.path).value_or(""), f.text);
            continue;
        }
        const Image on_disk = Image::load(f.path);
        // A wrong size ends the test at this file; the pixels are compared only between pictures
        // of equal size.
        ASSERT_EQ(on_disk.size(), f.image.size()) << "run ./veldrun gen-char-art";
        EXPECT_EQ(on_disk.data(), f.image.data()) << "run ./veldrun gen-char-art";
    }
}
