// The world screen's handlers with hostile pushes: a world screen stands in a zone with its
// map, on the null renderer, and takes each message through Net exactly as a live one would
// (views made, moved, snapped and freed; notice lines; ground items; acts), then runs frames
// and draws. One input is a sequence of messages, each one byte of message number, two bytes
// of body length (little endian; 0xFFFF takes the rest of the input, for the large bodies
// whose size is the fault) and the body; message number 0 runs frames instead, and 255 taps
// the world at the two bytes that follow.
// fuzz-max-len: 1048576
// fuzz-replay-only: it links the HTTP client, which clang 14 cannot build with the fuzzer
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scenes/world/world.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/io/vfs.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/input_event.h"
#include "engine/ui/ui_root.h"

namespace {

// An access token whose claims name the own user; nothing checks its signature.
constexpr const char* TOKEN =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
    "eyJ1aWQiOiJ1LW1lIiwidXNuIjoibWUiLCJleHAiOjQxMDI0NDQ4MDB9.c2ln";

void frames(int n) {
    for (int i = 0; i < n; ++i) {
        Clock::advance(100);
        SceneTree::instance().step(0.1);
    }
}

World* start_world() {
    Log::set_level(Log::Level::NONE);
    Clock::set_manual(0);
    const auto user = std::filesystem::temp_directory_path() / "veldrun-world-fuzz";
    Vfs::instance().set_user_root(user);
    GameData::instance().load();
    UiRoot::instance().set_screen_size({640, 360});
    Account::instance().character = Json{{"name", "Ana"}, {"zone_id", "cidade"}};
    auto* world = static_cast<World*>(
        SceneTree::instance().root()->add_child(std::make_unique<World>(nullptr)));
    // Without a session the screen's own calls fail at once and the zone's map loads.
    for (int i = 0; i < 50 && !world->_map; ++i) {
        Scheduler::instance().wait_for_post(1);
        frames(1);
    }
    Net::instance().session = Session::from_tokens(TOKEN, TOKEN);
    // The screen leaves the tree before the tree's own statics are destroyed at exit.
    std::atexit([] {
        UiRoot::instance().reset();
        SceneTree::instance().reset();
    });
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = start_world();
    Net& net = Net::instance();
    // Each input starts from an empty zone.
    net.leave_match();
    net.players_changed.emit(net.players);
    std::vector<int64_t> creatures;
    for (const auto& [i, view] : world->_creature_views)
        creatures.push_back(i);
    for (int64_t i : creatures)
        net.creature_vanished.emit(i);

    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        if (op == 0) {
            frames(3);
            continue;
        }
        if (op == 255) {
            const float x = at < size ? float(data[at++]) * 2.5f : 0.0f;
            const float y = at < size ? float(data[at++]) * 1.4f : 0.0f;
            UiRoot::instance().feed(InputEvent::mouse_button({x, y}, MouseButton::LEFT, true));
            UiRoot::instance().feed(InputEvent::mouse_button({x, y}, MouseButton::LEFT, false));
            continue;
        }
        size_t len = size - at;
        if (at + 2 <= size) {
            const size_t given = size_t(data[at]) | (size_t(data[at + 1]) << 8);
            at += 2;
            len = given == 0xFFFF ? size - at : std::min(given, size - at);
        } else {
            at = size;
            len = 0;
        }
        net.handle_message(op, std::string_view(reinterpret_cast<const char*>(data + at), len));
        at += len;
    }
    frames(2);
    NullRenderer renderer;
    CanvasFrame frame;
    FrameInfo info;
    info.physical_size = {640, 360};
    frame.render(SceneTree::instance().root(), renderer, info);
    return 0;
}
