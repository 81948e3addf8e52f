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
#include "tests/fuzz/screen_fuzz_kit.h"

namespace {

bool start() {
    ScreenFuzzKit::start("veldrun-quest-screens-fuzz");
    Account::instance().character = Json{{"id", "c-fuzz"}, {"name", "Lia"}};
    Net::instance().session = Session::from_tokens(ScreenFuzzKit::TOKEN, ScreenFuzzKit::TOKEN);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = start();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CannedGameClient::reply() = text;
    Node* root = SceneTree::instance().root();

    if (QuestLogPanel* log = QuestLogPanel::open(root, "left")) {
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
        const auto life = log->lifetime().watch();
        ScreenFuzzKit::press_all(log, 8);
        ScreenFuzzKit::settle();
        // Its own close may have been among the buttons.
        if (!life.expired() && !log->closing()) log->_on_close();
        ScreenFuzzKit::settle();
    }
    if (QuestPanel* board = QuestPanel::open(root, "npc")) {
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
        const auto life = board->lifetime().watch();
        ScreenFuzzKit::press_all(board, 8);
        ScreenFuzzKit::settle();
        if (!life.expired()) board->_close();
        ScreenFuzzKit::settle();
    }
    Net::instance().inventory = Json::array();
    if (MissionPanel* missions = MissionPanel::open(root, "npc")) {
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
        const auto life = missions->lifetime().watch();
        ScreenFuzzKit::press_all(missions, 8);
        ScreenFuzzKit::settle();
        if (!life.expired()) missions->_close();
        ScreenFuzzKit::settle();
    }
    // The reply's list as the tracker hands it on, and the same text as the followed-quest file.
    if (auto reply = JsonIo::parse_object(text)) QuestTrack::pick(jarr(*reply, "quests"));
    Vfs::instance().write_user(QuestTrack::FILE, text);
    QuestTrack::pick(Json::array({Json{{"id", "diaria:x"}, {"group", "g"}}}));
    return 0;
}
