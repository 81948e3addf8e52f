#pragma once

#include <string>
#include <string_view>

#include "client/core/game_data.h"
#include "client/scripts/character_sprite.h"
#include "engine/render/image.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/support/test_loop.h"

// A data root with the costume and appearance tables and the strips a test writes, the frame
// sets and hand tables of the figures forgotten before and after, and a running tree.
class CharArtFixture : public DataRootFixture {
  protected:
    void SetUp() override {
        DataRootFixture::SetUp();
        CharacterSprite::_forget_caches();
        loop = std::make_unique<TestLoop>();
    }
    void TearDown() override {
        loop.reset();
        CharacterSprite::_forget_caches();
        DataRootFixture::TearDown();
    }

    // A picture of the art folder (client/assets/<rel>) of that size, filled with one colour.
    void picture(std::string_view rel, int w, int h, Color c = Color(0.5f, 0.5f, 0.5f, 1)) {
        Image img(w, h);
        img.fill(c);
        const auto path = root() / "client" / "assets" / std::string(rel);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(img.save_png(path.string()));
    }
    // The strips "<file>_<sex>_<action>_<dir>.png" of the chars art, w x h each.
    void strips(std::string_view file, std::string_view sex,
                std::initializer_list<const char*> actions, std::initializer_list<const char*> dirs,
                int w, int h) {
        for (const char* a : actions)
            for (const char* d : dirs)
                picture("chars/" + std::string(file) + "_" + std::string(sex) + "_" + a + "_" + d +
                            ".png",
                        w, h);
    }
    // Writes the tables and loads them.
    void tables(std::string_view costumes, std::string_view appearance = "{}",
                std::string_view items = R"({"items": []})") {
        write("costumes.json", costumes);
        write("appearance.json", appearance);
        write("items.json", items);
        GameData::instance().load();
    }

    std::unique_ptr<TestLoop> loop;
};
