#pragma once
// The library's tests: the entry screens' services over a data root of their own, with tables
// set straight from JSON texts, the live stats and the character forgotten afterwards.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/net.h"
#include "engine/io/json.h"
#include "tests/client/scenes/screen_fixture.h"
#include "veldrun/build_settings.h"

class WikiFixture : public ScreenFixture {
  protected:
    void TearDown() override {
        Net::instance().my_stats = Json::object();
        Account::reset();
        ScreenFixture::TearDown();
    }
    // A table member set from a JSON text (which must parse).
    static void set(Json& member, std::string_view json) {
        auto parsed = JsonIo::parse(json);
        ASSERT_TRUE(parsed) << json;
        member = *parsed;
    }
    static GameData& data() { return GameData::instance(); }
    // Copies the sample tables of the tree's shared/data into the test's data root and loads
    // them as the program does.
    void load_sample_tables() {
        const auto dir = std::filesystem::path(VELDRUN_SOURCE_DIR) / "shared" / "data";
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            write_file("shared/data/" + e.path().filename().string(), bytes.str());
        }
        data().load();
    }
};
