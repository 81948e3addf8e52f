// What a screen reads ahead: pictures decoded off the main thread and handed to the art of
// GameData, which then serves them without reading the files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/game_data.h"
#include "client/core/screen_resource.h"
#include "client/scenes/world/world.h"
#include "engine/io/background_loader.h"
#include "engine/render/texture.h"
#include "tests/support/test_loop.h"

namespace {

class ScreenResourceTest : public testing::Test {
  protected:
    void TearDown() override {
        BackgroundLoader::instance().stop();
        GameData::instance().reset();
    }
    TestLoop loop;
};

}  // namespace

TEST_F(ScreenResourceTest, TheWorldsArtIsDecodedOnAWorkerFromTheFolderTheArtLookUpUses) {
    Task<std::shared_ptr<ScreenResource>> job =
        BackgroundLoader::instance().run<std::shared_ptr<ScreenResource>>(&World::load_resource);
    ASSERT_TRUE(loop.run_until_real([&] { return job.done(); }));
    const std::shared_ptr<ScreenResource> res = job.result();
    ASSERT_NE(res, nullptr);
    size_t present = 0;
    for (std::string_view piece : World::PRELOAD_ART) {
        const auto path = GameData::instance().art_path("ui", std::string(piece) + ".png");
        SCOPED_TRACE(std::string(piece));
        if (!path) continue;
        ++present;
        ASSERT_NE(res->picture(*path), nullptr);
        EXPECT_GT(res->picture(*path)->width(), 0);
    }
    EXPECT_GT(present, 0u);
    EXPECT_EQ(res->picture_count(), present);
}

TEST_F(ScreenResourceTest, InstalledPicturesAreWhatTheArtLookUpGives) {
    const auto path = GameData::instance().art_path("ui", "inset.png");
    ASSERT_TRUE(path.has_value());
    // A picture unlike the file's, so that only the kept one can be the answer.
    ScreenResource res;
    ASSERT_TRUE(res.read_art("ui", "inset.png"));
    GameData::instance().keep_art(*path, Image(3, 2));
    res.install();  // the kept one stays: installing again changes nothing
    const std::shared_ptr<Texture> tex = GameData::instance().art("ui", "inset.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->height(), 2);

    EXPECT_FALSE(res.read_art("ui", "no_such_piece.png"));
    EXPECT_FALSE(res.read_picture("client/assets/ui/../../../etc/passwd"));
}
