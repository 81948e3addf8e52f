// The incoming zone-message path of Net with hostile input. One input is a sequence of
// messages, each framed as one byte of message number, two bytes of body length (little
// endian) and the body bytes; a short last frame takes what is left. The zone state carries
// over from message to message within an input, so sequences (a welcome, then moves and hits)
// reach the code that updates shared records.
// fuzz-link: engine_host engine_io engine_core
// fuzz-source: tests/fuzz/offline_game_client.cpp
// fuzz-source: client/core/net.cpp client/core/net_rpc.cpp client/core/net_match.cpp
// fuzz-source: client/core/net_send.cpp client/core/net_incoming.cpp
// fuzz-source: client/core/moved_reader.cpp client/core/art_lookup_batch.cpp
// fuzz-source: client/core/notice_sink.cpp client/core/sound_hook.cpp
// fuzz-source: client/core/character_holder.cpp client/core/game_data.cpp client/core/lang.cpp
// fuzz-source: client/core/event_bus.cpp client/core/server_pattern.cpp
// fuzz-source: client/core/text_format.cpp client/core/name_matcher.cpp
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Net* net = [] {
        Log::set_level(Log::Level::NONE);
        GameData::instance().load();
        return &Net::instance();
    }();
    net->leave_match();
    size_t at = 0;
    while (at < size) {
        const int64_t op = data[at++];
        size_t len = 0;
        if (at + 2 <= size) {
            len = static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8);
            at += 2;
        } else {
            at = size;
        }
        len = std::min(len, size - at);
        net->handle_message(op, std::string_view(reinterpret_cast<const char*>(data + at), len));
        at += len;
    }
    return 0;
}
