#include "tools/gen_maps/map_painter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/io/vfs.h"
#include "engine/render/image.h"

namespace {

namespace fs = std::filesystem;

TEST(MapPainter, TheCommittedMapsAreWhatTheToolWritesNow) {
    const fs::path out =
        fs::temp_directory_path() / ("veldrun-gen-maps-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out / "shared" / "data");
    for (const char* name :
         {"world.json", "npcs.json", "creatures.json", "gathering.json", "housing.json"})
        fs::copy_file(fs::path("shared/data") / name, out / "shared" / "data" / name);
    const int n = MapPainter::write_all(out);
    ASSERT_GT(n, 2);
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out / "shared" / "maps")) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), out);
        SCOPED_TRACE(rel.string());
        ASSERT_TRUE(fs::exists(rel)) << "run ./veldrun gen-maps and commit the files";
        if (rel.extension() == ".png") {
            Image now = Image::load(entry.path().string()), committed = Image::load(rel.string());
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
    EXPECT_EQ(jint(ts, "columns") * (img.height() / 32), jint(ts, "tilecount"));
    for (const auto& t : jarr(ts, "tiles")) {
        EXPECT_LT(jint(t, "id"), jint(ts, "tilecount"));
        EXPECT_FALSE(jstr(t, "type").empty());
    }
}

}  // namespace
