#include "client/ui/number_field.h"

#include <algorithm>
#include <limits>

#include "engine/ui/line_edit.h"

NumberField::NumberField(int64_t min, int64_t max, int64_t first)
    : _min(min), _max(std::max(min, max)) {
    _value = std::clamp(first, _min, _max);
    // The range holds doubles; every whole number of the game's fields fits exactly.
    set_range(double(_min), double(_max), 1.0);
    set_value(double(_value));
    LineEdit* edit = line_edit();
    edit->text_changed.connect(this, [this](const std::string& text) {
        _typed = true;
        _text = text;
    });
    // The spin box's own reading has already run by now; this one replaces it.
    edit->text_submitted.connect(this, [this](const std::string&) { _take_typed(); });
    edit->focus_exited.connect(this, [this] { _take_typed(); });
    value_changed.connect(this, [this](double v) {
        if (!_typed) _value = std::clamp(int64_t(v), _min, _max);
    });
}

int64_t NumberField::read_whole(std::string_view text, int64_t min, int64_t max) {
    max = std::max(min, max);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return min;
    // Digits are added up to a cap past every bound, so that no length of text overflows.
    constexpr int64_t CAP = std::numeric_limits<int64_t>::max() / 10 - 10;
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return min;
        if (magnitude < CAP) magnitude = magnitude * 10 + (c - '0');
    }
    const int64_t v = negative ? -magnitude : magnitude;
    return std::clamp(v, min, max);
}

int64_t NumberField::whole() {
    _take_typed();
    return _value;
}

void NumberField::_take_typed() {
    if (!_typed) return;
    _typed = false;
    _value = read_whole(_text, _min, _max);
    set_value(double(_value));
    // The same value again sends no signal, so the field is rewritten either way.
    line_edit()->set_text(value_text());
}
