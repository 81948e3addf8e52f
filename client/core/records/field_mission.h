#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One field mission line of the field record, looked up by the NPC kind that gives it.
class FieldMission : public RecordView {
  public:
    using RecordView::RecordView;

    std::string npc() const { return _str("npc"); }
    // "rescue", or "capture" (the default for the NPC kind "delegado").
    std::string kind() const { return _str("kind", npc() == "delegado" ? "capture" : "rescue"); }
    // Zone of the accepted mission; "" when none is accepted.
    std::string zone() const { return _str("zone"); }
    bool accepted() const { return !zone().empty(); }
    // The tile of the person or fugitive, present only while known.
    bool has_tile() const { return _raw("x").is_number() && _raw("y").is_number(); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    int64_t level() const { return _int("level", 1); }
    int64_t progress() const { return _int("progress", 0); }
    int64_t needed() const { return _int("needed", 1); }
    // At or above the progress needed the mission can be handed in.
    bool complete() const { return progress() >= needed(); }
    // Every mission of this line is complete.
    bool done() const { return _one("done"); }
};
