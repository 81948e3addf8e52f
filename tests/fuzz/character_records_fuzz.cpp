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
#include "tests/fuzz/screen_fuzz_kit.h"

namespace {

bool start() {
    ScreenFuzzKit::start("veldrun-character-records-fuzz");
    Account::instance().character = Json{{"id", "c-fuzz"}, {"name", "Lia"}};
    Net::instance().session = Session::from_tokens(ScreenFuzzKit::TOKEN, ScreenFuzzKit::TOKEN);
    return true;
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
        ScreenFuzzKit::settle();
        for (const char* tab : {"bosses", "creatures"}) {
            b->set_tab(tab);
            for (const auto& f : BestiaryPanel::TIER_FILTERS)
                b->set_filter(std::string(f.id));
            for (const auto& s : BestiaryPanel::SORTS)
                b->set_sort(std::string(s.id));
        }
        ScreenFuzzKit::draw();
    }
    if (TitlesPanel* t = TitlesPanel::open(host)) {
        ScreenFuzzKit::settle();
        const std::vector<std::string> filters = t->filter_ids();
        for (const std::string& f : filters) {
            t->set_filter(f);
            ScreenFuzzKit::draw();
        }
        ScreenFuzzKit::press_all(t, 12);
    }
    if (RankingPanel* r = RankingPanel::open(host)) {
        for (int64_t i = 0; i < int64_t(RankingPanel::BOARDS.size()); ++i) {
            r->pick(i);
            ScreenFuzzKit::settle();
            ScreenFuzzKit::draw();
        }
    }
    host->queue_free();
    ScreenFuzzKit::settle();
    return 0;
}
