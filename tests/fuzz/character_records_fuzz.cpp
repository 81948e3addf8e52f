// The bestiary, titles and rankings showing a hostile reply of the game server. The whole input
// is the reply's text; each screen is built, fed, switched through its tabs, filters and boards,
// laid out, drawn on the null renderer and pressed through, then freed.
// fuzz-max-len: 1048576
// fuzz-replay-only: it links the HTTP client, which clang 14 cannot build with the fuzzer
// fuzz-link: veldrun_game
// fuzz-source: tests/fuzz/canned_game_client.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scenes/world/bestiary_panel.h"
#include "client/scenes/world/ranking_panel.h"
#include "client/scenes/world/titles_panel.h"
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
#include "tests/fuzz/canned_game_client.h"

namespace {

// An access token whose claims name a user; nothing checks its signature.
constexpr const char* TOKEN =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
    "eyJ1aWQiOiJ1LW1lIiwidXNuIjoibWUiLCJleHAiOjQxMDI0NDQ4MDB9.c2ln";

void settle() {
    for (int i = 0; i < 6; ++i) {
        Scheduler::instance().wait_for_post(0);
        Clock::advance(50);
        SceneTree::instance().step(0.05);
    }
}

void draw() {
    UiRoot::instance().update_layout();
    NullRenderer renderer;
    CanvasFrame frame;
    FrameInfo info;
    info.physical_size = {640, 360};
    frame.render(SceneTree::instance().root(), renderer, info);
}

bool start() {
    Log::set_level(Log::Level::NONE);
    Clock::set_manual(0);
    Vfs::instance().set_user_root(std::filesystem::temp_directory_path() /
                                  "veldrun-character-records-fuzz");
    GameData::instance().load();
    UiRoot::instance().set_screen_size({640, 360});
    Account::instance().character = Json{{"id", "c-fuzz"}, {"name", "Lia"}};
    Net::instance().session = Session::from_tokens(TOKEN, TOKEN);
    std::atexit([] {
        UiRoot::instance().reset();
        SceneTree::instance().reset();
    });
    return true;
}

// Presses the enabled buttons one after another (the corner close last of all, as it frees
// the screen); each press may draw anew, so the buttons are looked up again after every one.
void press_all(Control* panel) {
    const auto life = panel->lifetime().watch();
    for (size_t round = 0; round < 12 && !life.expired(); ++round) {
        std::vector<Button*> buttons;
        std::vector<Node*> stack{panel};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (auto* b = dynamic_cast<Button*>(n); b && !b->is_disabled()) buttons.push_back(b);
            for (const auto& c : n->children())
                stack.push_back(c.get());
        }
        if (round >= buttons.size()) break;
        buttons[round]->pressed.emit();
        settle();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = start();
    (void)ready;
    CannedGameClient::reply() = std::string(reinterpret_cast<const char*>(data), size);
    Node* root = SceneTree::instance().root();
    auto* host = root->add<Control>("Host");
    host->set_size({640, 360});

    if (BestiaryPanel* b = BestiaryPanel::open(host)) {
        settle();
        for (const char* tab : {"bosses", "creatures"}) {
            b->set_tab(tab);
            for (const auto& f : BestiaryPanel::TIER_FILTERS)
                b->set_filter(std::string(f.id));
            for (const auto& s : BestiaryPanel::SORTS)
                b->set_sort(std::string(s.id));
        }
        draw();
    }
    if (TitlesPanel* t = TitlesPanel::open(host)) {
        settle();
        const std::vector<std::string> filters = t->filter_ids();
        for (const std::string& f : filters) {
            t->set_filter(f);
            draw();
        }
        press_all(t);
    }
    if (RankingPanel* r = RankingPanel::open(host)) {
        for (int64_t i = 0; i < int64_t(RankingPanel::BOARDS.size()); ++i) {
            r->pick(i);
            settle();
            draw();
        }
    }
    host->queue_free();
    settle();
    return 0;
}
