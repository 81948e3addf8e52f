// What a game master types and what the server's status says, both hostile: the input is a
// typed number, a NUL byte, then a "gm_status" reply. A typed number always reads as a whole
// number inside its field, a plain in-range number reads as itself, and the status never makes
// the client keep more commands, or longer names, than its bounds.
// fuzz-link: engine_ui
// fuzz-source: client/ui/number_field.cpp
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "client/core/records/gm_status.h"
#include "client/ui/number_field.h"
#include "engine/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string_view typed = input.substr(0, cut);
    const std::string_view status = cut == std::string_view::npos ? "" : input.substr(cut + 1);

    // The fields of the game-master panel, the widest first.
    struct Bounds {
        int64_t min, max;
    };
    for (const Bounds& b : {Bounds{0, 100000000}, {1, 1000}, {0, 10}, {1, 5}}) {
        const int64_t v = NumberField::read_whole(typed, b.min, b.max);
        if (v < b.min || v > b.max) std::abort();
        if (!typed.empty() && typed.size() < 10 &&
            typed.find_first_not_of("0123456789") == std::string_view::npos) {
            const int64_t plain = std::stoll(std::string(typed));
            if (plain >= b.min && plain <= b.max && v != plain) std::abort();
        }
    }

    const Json reply = JsonIo::parse(status).value_or(Json::object());
    const GmStatus read(reply);
    const auto available = read.available();
    if (available.size() > GmStatus::MAX_COMMANDS) std::abort();
    for (const std::string& name : available) {
        if (name.empty() || name.size() > GmStatus::MAX_COMMAND_NAME) std::abort();
    }
    (void)read.offered();
    (void)read.in_sandbox();
    return 0;
}
