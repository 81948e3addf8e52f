// The quest screens showing a hostile reply of the game server: the journal ("quest_log"),
// the contract board, the mission panel, the followed quest's choice over the reply's list and
// the followed-quest file itself. The whole input is the reply's text; each screen is built,
// fed, laid out, drawn on the null renderer and pressed through, then freed.
// fuzz-max-len: 1048576
// fuzz-replay-only: it links the HTTP client, which clang 14 cannot build with the fuzzer
// fuzz-link: veldrun_game
// fuzz-source: tests/fuzz/canned_game_client.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scenes/world/mission_panel.h"
#include "client/scenes/world/quest_log_panel.h"
#include "client/scenes/world/quest_panel.h"
#include "client/scenes/world/quest_track.h"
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
                                  "veldrun-quest-screens-fuzz");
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

// Presses the enabled buttons one after another, as a player tapping through would; each press
// may draw the screen anew, so the buttons are looked up again after every one.
void press_all(Control* panel) {
    const auto life = panel->lifetime().watch();
    for (size_t round = 0; round < 8 && !life.expired(); ++round) {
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    CannedGameClient::reply() = text;
    Node* root = SceneTree::instance().root();

    if (QuestLogPanel* log = QuestLogPanel::open(root, "left")) {
        settle();
        draw();
        const auto life = log->lifetime().watch();
        press_all(log);
        settle();
        // Its own close may have been among the buttons.
        if (!life.expired() && !log->closing()) log->_on_close();
        settle();
    }
    if (QuestPanel* board = QuestPanel::open(root, "npc")) {
        settle();
        draw();
        const auto life = board->lifetime().watch();
        press_all(board);
        settle();
        if (!life.expired()) board->_close();
        settle();
    }
    Net::instance().inventory = Json::array();
    if (MissionPanel* missions = MissionPanel::open(root, "npc")) {
        settle();
        draw();
        const auto life = missions->lifetime().watch();
        press_all(missions);
        settle();
        if (!life.expired()) missions->_close();
        settle();
    }
    // The reply's list as the tracker hands it on, and the same text as the followed-quest file.
    if (auto reply = JsonIo::parse_object(text)) QuestTrack::pick(jarr(*reply, "quests"));
    Vfs::instance().write_user(QuestTrack::FILE, text);
    QuestTrack::pick(Json::array({Json{{"id", "diaria:x"}, {"group", "g"}}}));
    return 0;
}
