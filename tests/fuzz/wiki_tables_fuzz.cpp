// The library against hostile tables: every generated section, every article's body and the
// search compose from whatever the tables hold, and the panel opens and searches over it. One
// input is a sequence of tables, each one byte choosing the table, two bytes of length (little
// endian; 0xFFFF takes the rest of the input) and its JSON text; a text that does not parse
// leaves the table as it was.
// fuzz-max-len: 262144
// fuzz-replay-only: it links the HTTP client, which clang 14 cannot build with the fuzzer
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scenes/world/wiki_panel.h"
#include "client/scenes/world/wiki_sections.h"
#include "client/scenes/world/wiki_text.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_root.h"

namespace {

Json* table(uint8_t which) {
    GameData& d = GameData::instance();
    Json* tables[] = {&d.combat,
                      &d.npcs,
                      &d.item_rules,
                      &d.world,
                      &d.gathering,
                      &d.abilities,
                      &d.vocations,
                      &d.stations,
                      &d.wiki,
                      &d.items,
                      &Net::instance().my_stats,
                      &Account::instance().character};
    return tables[which % (sizeof tables / sizeof tables[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        Log::set_level(Log::Level::NONE);
        GameData::instance().load();
        UiRoot::instance().set_screen_size({640, 360});
        return true;
    }();
    (void)started;
    GameData::instance().load();
    Net::instance().my_stats = Json::object();
    Account::instance().character = Json::object();

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t which = data[at];
        size_t len = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (len == 0xFFFF || len > size - at) len = size - at;
        const std::string_view text(reinterpret_cast<const char*>(data) + at, len);
        at += len;
        if (auto parsed = JsonIo::parse(text)) *table(which) = *parsed;
    }

    for (std::string_view kind : WikiSections::KINDS)
        WikiSections::compose(kind);
    auto* panel = WikiPanel::open(SceneTree::instance().root(), size % 2 ? "left" : "");
    if (!panel) std::abort();
    const std::string first = WikiPanel::first_article_id();
    if (panel->article_id() != first) std::abort();
    const std::string queries[] = {"a", "[", "é", WikiText::query(first)};
    for (const std::string& q : queries) {
        panel->search_field()->set_text(q);
        panel->search_field()->text_changed.emit(q);
        if (panel->listed().empty()) std::abort();
    }
    panel->_close();
    SceneTree::instance().step(0.016);
    return 0;
}
