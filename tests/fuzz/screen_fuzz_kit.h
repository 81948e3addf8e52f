#pragma once
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/io/vfs.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_root.h"

// What the screen fuzz targets share: a quiet process on the manual clock with the game's tables
// loaded, a few settled frames, a drawing on the null renderer and a player tapping through.
class ScreenFuzzKit {
  public:
    static constexpr float WIDTH = 640.0f;
    static constexpr float HEIGHT = 360.0f;
    // An access token whose claims name a user; nothing checks its signature.
    static constexpr const char* TOKEN =
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
        "eyJ1aWQiOiJ1LW1lIiwidXNuIjoibWUiLCJleHAiOjQxMDI0NDQ4MDB9.c2ln";

    // Once per process; the user files go to a folder of the target's own.
    static void start(const std::string& user_folder) {
        Log::set_level(Log::Level::NONE);
        Clock::set_manual(0);
        Vfs::instance().set_user_root(std::filesystem::temp_directory_path() / user_folder);
        GameData::instance().load();
        UiRoot::instance().set_screen_size({WIDTH, HEIGHT});
        // The screens leave the tree before the tree's own statics are destroyed at exit.
        std::atexit([] {
            UiRoot::instance().reset();
            SceneTree::instance().reset();
        });
    }

    // Lets posted replies land and the screens run a few frames.
    static void settle() {
        for (int i = 0; i < 6; ++i) {
            Scheduler::instance().wait_for_post(0);
            Clock::advance(50);
            SceneTree::instance().step(0.05);
        }
    }

    static void draw() {
        UiRoot::instance().update_layout();
        NullRenderer renderer;
        CanvasFrame frame;
        FrameInfo info;
        info.physical_size = {static_cast<int>(WIDTH), static_cast<int>(HEIGHT)};
        frame.render(SceneTree::instance().root(), renderer, info);
    }

    // Presses the enabled buttons one after another, as a player tapping through would (the
    // corner close, which frees the screen, may come at any point); each press may draw the
    // screen anew, so the buttons are looked up again after every one.
    static void press_all(Control* panel, size_t rounds) {
        const auto life = panel->lifetime().watch();
        for (size_t round = 0; round < rounds && !life.expired(); ++round) {
            std::vector<Button*> buttons;
            std::vector<Node*> stack{panel};
            while (!stack.empty()) {
                Node* n = stack.back();
                stack.pop_back();
                if (auto* b = dynamic_cast<Button*>(n); b && !b->is_disabled())
                    buttons.push_back(b);
                for (const auto& c : n->children())
                    stack.push_back(c.get());
            }
            if (round >= buttons.size()) break;
            buttons[round]->pressed.emit();
            settle();
        }
    }
};
