// Settings files against hostile bytes: parsing never crashes or hangs, and whatever parses
// writes back to a text that parses to the same text again.
// fuzz-link: engine_io
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/io/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Settings s;
    if (!s.parse(input)) {
        if (!s.empty()) std::abort();  // a failed parse leaves nothing behind
        return 0;
    }
    for (const auto& section : s.sections()) {
        for (const auto& key : s.keys(section)) {
            (void)s.get_text(section, key);
            (void)s.get_int(section, key);
            (void)s.get_real(section, key);
            (void)s.get_bool(section, key);
        }
    }
    const std::string text = s.to_text();
    Settings back;
    if (!back.parse(text)) std::abort();
    if (back.to_text() != text) std::abort();
    return 0;
}
