// The profession guide against a hostile guide file and hostile tables: every page for every
// vocation the file and the tables name, and the ability placeholders over the raw input. One
// input is a sequence of documents, each one byte choosing what it replaces (the guide file or
// a table), two bytes of length (little endian; 0xFFFF takes the rest of the input) and its
// JSON text; a text that does not parse leaves it as it was.
// fuzz-max-len: 262144
// fuzz-replay-only: it links the HTTP client, which clang 14 cannot build with the fuzzer
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scenes/world/profession_guide.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"

namespace {

Json* table(uint8_t which, Json& file) {
    GameData& d = GameData::instance();
    Json* tables[] = {&file,
                      &d.combat,
                      &d.npcs,
                      &d.gathering,
                      &d.abilities,
                      &d.vocations,
                      &d.stations,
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
    Json file = ProfessionGuide::read_file();

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t which = data[at];
        size_t len = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (len == 0xFFFF || len > size - at) len = size - at;
        const std::string_view text(reinterpret_cast<const char*>(data) + at, len);
        at += len;
        if (auto parsed = JsonIo::parse(text)) *table(which, file) = *parsed;
    }

    // The raw input as an ability text, over the general abilities as records.
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    for (const Json& a : jarr(jobj(GameData::instance().abilities, "general"), "list"))
        (void)ProfessionGuide::fill_values(raw, a);

    std::vector<std::string> vocations{"", "sobrevivente"};
    if (file.is_object())
        for (const auto& [id, entry] : jobj(file, "vocations").items())
            if (vocations.size() < 8) vocations.push_back(id);
    auto made = std::make_unique<ProfessionGuide>();
    made->use_file(file);
    auto* guide =
        static_cast<ProfessionGuide*>(SceneTree::instance().root()->add_child(std::move(made)));
    const size_t pages = jarr(file.is_object() ? file : Json::object(), "pages").size();
    for (const std::string& v : vocations) {
        guide->set_vocation(v);
        for (size_t p = 0; p < pages && p < 16; ++p) {
            guide->show_page(static_cast<int64_t>(p));
            if (guide->page() != static_cast<int64_t>(p)) std::abort();
        }
    }
    UiRoot::instance().update_layout();
    SceneTree::instance().reset();
    return 0;
}
