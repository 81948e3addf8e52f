#pragma once
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "client/core/game_data.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/scene/node_2d.h"
#include "engine/ui/ui_root.h"

// The stage of the effect benchmarks: an empty data root of their own (so no art is found
// unless `place` puts some there), the tables loaded without their log lines, the manual clock,
// and a fresh tree with the floor and actors layers the effects draw into. Everything goes
// back as it was when the stage goes.
class FxStage {
  public:
    explicit FxStage(const std::string& name,
                     const std::function<void(const std::filesystem::path&)>& place = {}) {
        _old_root = Vfs::instance().data_root();
        _root = std::filesystem::temp_directory_path() /
                ("veldrun-bench-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "shared" / "data");
        if (place) place(_root);
        Vfs::instance().set_data_root(_root);
        auto old_sink = Log::set_sink([](Log::Level, std::string_view) {});
        GameData::instance().load();
        Log::set_sink(old_sink);
        Clock::set_manual(0);
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        floor = SceneTree::instance().root()->add<Node2D>("Lots");
        actors = SceneTree::instance().root()->add<Node2D>("Actors");
    }
    ~FxStage() {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        GameData::instance().reset();
        Vfs::instance().set_data_root(_old_root);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    FxStage(const FxStage&) = delete;
    FxStage& operator=(const FxStage&) = delete;

    Node2D* floor = nullptr;
    Node2D* actors = nullptr;

  private:
    std::filesystem::path _root;
    std::filesystem::path _old_root;
};
