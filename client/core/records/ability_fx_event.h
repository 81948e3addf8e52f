#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The visible part of an ability or boss skill (body of "ABILITY_FX"). Its shape is chosen by the
// first of "item", "cancel", "warn", "reload", "boss" that is present.
class AbilityFxEvent : public RecordView {
  public:
    using RecordView::RecordView;

    enum class Shape { THROWN, CANCEL, WARN, RELOAD, BOSS, PROFESSION };
    Shape shape() const {
        if (has("item")) return Shape::THROWN;
        if (has("cancel")) return Shape::CANCEL;
        if (has("warn")) return Shape::WARN;
        if (has("reload")) return Shape::RELOAD;
        if (has("boss")) return Shape::BOSS;
        return Shape::PROFESSION;
    }
    // The thrower, boss, reloading actor or caster.
    int64_t i() const { return _int("i", 0); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // Thrown item id.
    std::string item() const { return _str("item"); }
    // Radius in tiles: 1 for a thrown item, 0 otherwise.
    int64_t r() const { return _int("r", shape() == Shape::THROWN ? 1 : 0); }
    // Seconds a thrown item's effect lingers.
    int64_t s() const { return _int("s", 0); }
    // Warning time (1000 when absent) or boss linger time (absent: the creature's own).
    bool has_ms() const { return _raw("ms").is_number(); }
    int64_t ms() const { return _int("ms", 1000); }
    // Warning area forms.
    const Json& line() const { return _list("line"); }
    int64_t w() const { return _int("w", 0); }
    const Json& path() const { return _list("path"); }
    const Json& centers() const { return _list("centers"); }
    // Radius per centre, else "r".
    int64_t rs() const { return _int("rs", r()); }
    bool has_cone() const { return has("cone"); }
    int64_t cone() const { return _int("cone", 0); }
    // Boss skill id.
    std::string boss() const { return _str("boss"); }
    // Target match numbers; ally match numbers.
    const Json& targets() const { return _list("t"); }
    const Json& allies() const { return _list("al"); }
    const Json& to() const { return _list("to"); }
    const Json& els() const { return _raw("els"); }
    // Profession ability id.
    std::string id() const { return _str("id"); }
};
