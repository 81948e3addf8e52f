#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "client/core/game_data.h"
#include "client/ui/ui_kit.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/ui/ui_root.h"
#include "tests/support/test_loop.h"
#include "veldrun/build_settings.h"

// A 640 x 360 interface on the manual clock over a data root of its own, without any art
// unless a test asks for the generated placeholder art of the source tree.
class UiKitFixture : public testing::Test {
  protected:
    UiKitFixture() {
        _old_root = Vfs::instance().data_root();
        _root = std::filesystem::temp_directory_path() /
                ("veldrun-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++_count));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "shared" / "data");
        Vfs::instance().set_data_root(_root);
        _old_sink = Log::set_sink([](Log::Level, std::string_view) {});
        GameData::instance().reset();
        UiKit::reset_theme();
        ui.reset();
        ui.set_screen_size({640, 360});
    }
    ~UiKitFixture() override {
        SceneTree::instance().reset();
        ui.reset();
        UiKit::reset_theme();
        GameData::instance().reset();
        Log::set_sink(_old_sink);
        Vfs::instance().set_data_root(_old_root);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    // Puts the placeholder art that ./veldrun gen-ui-art paints into this data root.
    void with_generated_art() {
        const auto from =
            std::filesystem::path(VELDRUN_SOURCE_DIR) / "client" / "assets" / "generated";
        ASSERT_TRUE(std::filesystem::exists(from / "ui" / "frame.png")) << from;
        std::filesystem::create_directories(_root / "client" / "assets");
        std::filesystem::copy(from, _root / "client" / "assets" / "generated",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        GameData::instance().reset();
        UiKit::reset_theme();
    }
    void write_file(std::string_view rel, std::string_view bytes) {
        const auto path = _root / std::string(rel);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A picture of one colour as a file of the data root.
    void write_png(std::string_view rel, int w, int h, Color c = Color(1, 1, 1, 1)) {
        Image img(w, h);
        img.fill(c);
        const auto path = _root / std::string(rel);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(img.save_png(path.string()));
    }
    // Writes a table of shared/data and loads the tables again.
    void table(std::string_view name, std::string_view json) {
        write_file(std::string("shared/data/") + std::string(name), json);
        GameData::instance().load();
    }
    template <class T, class... A>
    T* add_root(A&&... args) {
        return SceneTree::instance().root()->add<T>(std::forward<A>(args)...);
    }
    void layout() { ui.update_layout(); }

    TestLoop loop;
    UiRoot& ui = UiRoot::instance();

  private:
    static inline int _count = 0;
    std::filesystem::path _root;
    std::filesystem::path _old_root;
    Log::Sink _old_sink;
};
