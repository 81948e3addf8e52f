/*
 * Each edit works on one array of code points, with the caret and an anchor as indices into it.
 * The two are equal when nothing is selected and otherwise bound the selection, in either order.
 * Both must stay within 0 to the text's length, so the edits set them after changing the text.
 */
#include "engine/ui/text_buffer.h"

#include <algorithm>

#include "engine/render/utf8.h"

void TextBuffer::set_text(std::string_view utf8) {
    _text.clear();
    // Both indices go to 0 before insert, whose erase_selection would otherwise use positions past
    // the end of the emptied text.
    _caret = _anchor = 0;
    insert(utf8);
    _anchor = _caret = _text.size();
}

std::string TextBuffer::text() const {
    return Utf8::encode(_text);
}

void TextBuffer::set_max_length(size_t n) {
    _max = n;
    if (_max > 0 && _text.size() > _max) _text.resize(_max);
    _caret = std::min(_caret, _text.size());
    _anchor = std::min(_anchor, _text.size());
}

void TextBuffer::set_caret(size_t index, bool select) {
    _caret = std::min(index, _text.size());
    if (!select) _anchor = _caret;
}

std::string TextBuffer::selected_text() const {
    return Utf8::encode(
        std::u32string_view(_text).substr(selection_start(), selection_end() - selection_start()));
}

void TextBuffer::select_all() {
    _anchor = 0;
    _caret = _text.size();
}

bool TextBuffer::erase_selection() {
    if (!has_selection()) return false;
    const size_t a = selection_start(), b = selection_end();
    _text.erase(a, b - a);
    _caret = _anchor = a;
    return true;
}

bool TextBuffer::insert(std::string_view utf8) {
    std::u32string add;
    for (char32_t c : Utf8::decode(utf8)) {
        // Dropping the carriage return makes a CRLF pair a single line break.
        if (c == U'\r') continue;
        if (c == U'\n' && !_multiline) continue;
        if (c == U'\t') c = U' ';
        if ((c < 0x20 && c != U'\n') || c == 0x7f) continue;
        add.push_back(c);
    }
    // The selection goes first so that its characters free room: with a maximum of 10, 8
    // characters and 3 selected, 5 new ones fit. Removing it counts as a change even if nothing is
    // then added.
    bool changed = erase_selection();
    if (_max > 0) {
        const size_t room = _max > _text.size() ? _max - _text.size() : 0;
        if (add.size() > room) add.resize(room);
    }
    if (add.empty()) return changed;
    _text.insert(_caret, add);
    _caret += add.size();
    _anchor = _caret;
    return true;
}

bool TextBuffer::erase_back() {
    if (erase_selection()) return true;
    if (_caret == 0) return false;
    _text.erase(_caret - 1, 1);
    _anchor = --_caret;
    return true;
}

bool TextBuffer::erase_forward() {
    if (erase_selection()) return true;
    if (_caret >= _text.size()) return false;
    _text.erase(_caret, 1);
    return true;
}

void TextBuffer::move_left(bool select) {
    // Without select, a selection collapses to its near edge and the caret goes no further.
    if (!select && has_selection()) {
        set_caret(selection_start());
        return;
    }
    set_caret(_caret > 0 ? _caret - 1 : 0, select);
}

void TextBuffer::move_right(bool select) {
    if (!select && has_selection()) {
        set_caret(selection_end());
        return;
    }
    set_caret(_caret + 1, select);
}
