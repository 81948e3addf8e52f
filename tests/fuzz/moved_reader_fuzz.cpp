// The moves push's own reader against hostile bytes: it never crashes, and whatever it takes
// reads to the very value the general reader gives for the same text, whether read fresh or
// over what an earlier push (a usual one, then the input itself) left in place.
// fuzz-link: engine_io
// fuzz-source: client/core/moved_reader.cpp
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/core/moved_reader.h"
#include "engine/io/json.h"

namespace {

void check(std::string_view input, Json& body) {
    if (!MovedReader::read_into(input, body)) return;
    const auto general = JsonIo::parse_object(input);
    if (!general || *general != body || JsonIo::dump(*general) != JsonIo::dump(body)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Json fresh;
    check(input, fresh);
    Json reused;
    if (!MovedReader::read_into(
            R"({"moves":[{"i":1,"x":6,"y":5,"seq":41},{"i":9,"x":1,"y":2,"d":"east"}],"n":2})",
            reused))
        std::abort();
    check(input, reused);
    check(input, reused);
    // The input's second half over what its whole left.
    check(input.substr(size / 2), reused);
    return 0;
}
