#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/core/records/record_view.h"

// The five attributes, each a whole number (0 when absent).
class AttributeSet : public RecordView {
  public:
    using RecordView::RecordView;

    static constexpr std::array<std::string_view, 5> KEYS = {"str", "vit", "def", "spd", "int"};
    // The attribute under one of KEYS.
    int64_t value(std::string_view key) const { return _int(key, 0); }
    int64_t strength() const { return value("str"); }
    int64_t vitality() const { return value("vit"); }
    int64_t defence() const { return value("def"); }
    int64_t agility() const { return value("spd"); }
    int64_t intelligence() const { return value("int"); }
};
