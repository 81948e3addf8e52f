/*
 * Compares the map tool's output with the committed maps, then checks the painted tileset by
 * itself. The first test gives the tool a scratch root with copies of its input data and walks the
 * files it writes there; the other two work on the picture and its JSON in memory. The committed
 * files are reached by relative paths, so the working directory has to be the source root.
 */
#include "tools/gen_maps/map_painter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/io/vfs.h"
#include "engine/render/image.h"

namespace {

namespace fs = std::filesystem;

TEST(MapPainter, TheCommittedMapsAreWhatTheToolWritesNow) {
    const fs::path out =
        fs::temp_directory_path() / ("veldrun-gen-maps-" + std::to_string(::getpid()));
    // Leftovers from an earlier process with the same id must go: copy_file fails on an existing
    // target, and stale maps would be compared and counted.
    fs::remove_all(out);
    fs::create_directories(out / "shared" / "data");
    for (const char* name :
         {"world.json", "npcs.json", "creatures.json", "gathering.json", "housing.json"})
        fs::copy_file(fs::path("shared/data") / name, out / "shared" / "data" / name);
    // The returned number is checked against the files found on disk at the end of the test.
    const int n = MapPainter::write_all(out);
    ASSERT_GT(n, 2);
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out / "shared" / "maps")) {
        if (!entry.is_regular_file()) continue;
        // The path below the scratch root is also the committed file's path from the working
        // directory.
        const fs::path rel = fs::relative(entry.path(), out);
        SCOPED_TRACE(rel.string());
        ASSERT_TRUE(fs::exists(rel)) << "run ./veldrun gen-maps and commit the files";
        if (rel.extension() == ".png") {
            Image now = Image::load(entry.path().string()), committed = Image::load(rel.string());
            // Pictures are compared by their decoded pixels, so a different PNG encoding of the
            // same image passes; other files must match byte for byte.
            EXPECT_EQ(now.size(), committed.size());
            EXPECT_TRUE(now.data() == committed.data()) << "run ./veldrun gen-maps";
        } else {
            EXPECT_EQ(Vfs::read_file(entry.path()), Vfs::read_file(rel))
                << "run ./veldrun gen-maps";
        }
        ++compared;
    }
    EXPECT_EQ(compared, n);
    fs::remove_all(out);
}

TEST(MapPainter, TheTilesetDescribesItsPicture) {
    const Image img = MapPainter::paint_tileset();
    const Json ts = MapPainter::tileset_json();
    EXPECT_EQ(img.width(), jint(ts, "imagewidth"));
    EXPECT_EQ(img.height(), jint(ts, "imageheight"));
    // Tiles are 32 pixels high, so columns times rows gives the count: 8 columns in a picture 64
    // pixels high would be 16 tiles.
    EXPECT_EQ(jint(ts, "columns") * (img.height() / 32), jint(ts, "tilecount"));
    for (const auto& t : jarr(ts, "tiles")) {
        // Ids count from 0, so the highest one is tilecount - 1.
        EXPECT_LT(jint(t, "id"), jint(ts, "tilecount"));
        EXPECT_FALSE(jstr(t, "type").empty());
    }
}

TEST(MapPainter, SignBoardsCarryNoPaintedLetters) {
    // Marks painted on a board at this size read as missing glyphs; the words are the plaque's
    // label, so each board's face is one even colour from edge to edge.
    struct Case {
        int tile;
        int x, y, w, h;  // the face inside the board's rim
    };
    const Image img = MapPainter::paint_tileset();
    for (Case c :
         {Case{MapPainter::SIGN, 5, 5, 22, 12}, Case{MapPainter::SHOP_SIGN_PT, 3, 9, 26, 12},
          Case{MapPainter::SHOP_SIGN_EN, 3, 9, 26, 12}}) {
        SCOPED_TRACE(c.tile);
        // Tile numbers run row by row: the remainder picks the column and the quotient the row,
        // each scaled to 32 pixel tiles.
        const int ox = (c.tile % MapPainter::COLUMNS) * 32,
                  oy = (c.tile / MapPainter::COLUMNS) * 32;
        // The face's top left pixel is the reference for all the others.
        const Color face = img.get_pixel(ox + c.x, oy + c.y);
        EXPECT_GT(face.r + face.g + face.b, 1.2f) << "the face is a light board";
        int marks = 0;
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) {
                const Color px = img.get_pixel(ox + x, oy + y);
                // The differences of the three channels are added: 0.06 in each makes 0.18 and
                // counts as a mark, 0.04 in each makes 0.12 and does not.
                if (std::abs(px.r - face.r) + std::abs(px.g - face.g) + std::abs(px.b - face.b) >
                    0.15f)
                    ++marks;
            }
        EXPECT_EQ(marks, 0);
    }
}

}  // namespace
