#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The story progress (story of Net).
class StoryRecord : public RecordView {
  public:
    using RecordView::RecordView;

    // Index of the current step among the flattened story steps.
    int64_t step() const { return _int("step", -1); }
    // Finished, as the guidance box, the NPC story button and the locator test it ("done" 1).
    bool done() const { return _one("done"); }
    // Finished, as the tower door and the lit NPCs test it (the key is there at all).
    bool done_present() const { return has("done"); }
    int64_t total() const { return _int("total", 0); }
    // "talk", "deliver", "find", "craft", ...
    std::string kind() const { return _str("kind"); }
    int64_t needed() const { return _int("needed", 1); }
    int64_t progress() const { return _int("progress", 0); }
    // [speaker id, text] pairs to show now; a text may hold "{name}".
    const Json& lines() const { return _list("lines"); }
    // A "find" step: the zone, the tile when known, the kind of object.
    std::string zone() const { return _str("zone"); }
    bool has_tile() const { return _raw("x").is_number() && _raw("y").is_number(); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    std::string obj() const { return _str("obj", "radio"); }
};
