// The realtime socket's reader of server envelopes, fed hostile bytes.
// fuzz-link: engine_io
// fuzz-source: engine/net/envelope.cpp engine/net/base64.cpp
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/net/envelope.h"

// The largest envelope the socket reads from the server.
constexpr size_t MAX_INCOMING_BYTES = 4u * 1024u * 1024u;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_INCOMING_BYTES) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto env = Envelope::parse(text, &why);
    if (env) {
        // What the socket hands on must be whole values, whatever came in.
        volatile size_t n = env->match_state.data.size() + env->notifications.size() +
                            env->match.presences.size() + env->cid.size();
        (void)n;
    }
    return 0;
}
