// Outside JSON against hostile bytes: the safe parse never crashes, throws or recurses without
// bound, and what it accepts dumps to a text it accepts again.
// fuzz-link: engine_io
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto doc = JsonIo::parse(input);
    if (!doc) return 0;
    // The typed readers take anything.
    for (const char* key : {"ok", "error", "id", "x", ""}) {
        (void)jint(*doc, key);
        (void)jnum(*doc, key);
        (void)jbool(*doc, key);
        (void)jstr(*doc, key);
        (void)jobj(*doc, key).size();
        (void)jarr(*doc, key).size();
    }
    if (doc->is_array()) {
        for (const auto& v : *doc) {
            (void)as_int(v);
            (void)as_num(v);
            (void)as_str(v);
        }
    }
    const std::string text = JsonIo::dump(*doc);
    if (!JsonIo::parse(text)) std::abort();
    return 0;
}
