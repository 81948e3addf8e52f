#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The tutorial step in progress (tutorial of Net); an empty record once the tutorial is over.
class TutorialRecord : public RecordView {
  public:
    using RecordView::RecordView;

    // The tutorial is over.
    bool over() const { return !json().is_object() || json().empty(); }
    // Id of the step in the shared tutorial table.
    std::string id() const { return _str("id"); }
    // Mission number (0 not started): -1 when absent, 0 in the NPC screen.
    int64_t step(int64_t def = -1) const { return _int("step", def); }
    int64_t total() const { return _int("total", 0); }
    // "talk", "have", "equip", "level", ...
    std::string kind() const { return _str("kind"); }
    // Fallbacks when the step is missing from the shared table.
    std::string title() const { return _str("title"); }
    std::string text() const { return _str("text"); }
    int64_t needed() const { return _int("needed", 1); }
    int64_t progress() const { return _int("progress", 0); }
    bool has_line() const { return has("line"); }
    std::string line() const { return _str("line"); }
    // The closing speech.
    bool finish() const { return _one("finish"); }
    bool finished() const { return _one("finished"); }
    bool done() const { return _one("done"); }
};
