// Outside JSON against hostile bytes: the safe parse never crashes, throws or recurses without
// bound, agrees with the library's strict parser on every text within its caps, and what it
// accepts dumps to a text it accepts again.
// fuzz-link: engine_io
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    JsonReader::Fault fault = JsonReader::Fault::NONE;
    auto doc = JsonReader::read(input, JsonLimits{}, &fault);
    // The library's parser takes a NUL byte for the end of the text; ours refuses what follows.
    const bool comparable = input.find('\0') == std::string_view::npos;
    if (comparable && (fault == JsonReader::Fault::NONE || fault == JsonReader::Fault::SYNTAX)) {
        const Json strict = Json::parse(input.begin(), input.end(), nullptr, false);
        if (strict.is_discarded() != !doc.has_value()) std::abort();
        if (doc && (strict != *doc || JsonIo::dump(strict) != JsonIo::dump(*doc))) std::abort();
    }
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
