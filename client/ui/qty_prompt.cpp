#include "client/ui/qty_prompt.h"

#include <algorithm>
#include <memory>

QtyPrompt* QtyPrompt::ask(Node* parent, std::string title, std::string item_id, int64_t max_qty,
                          std::string ok_text, OnOk on_ok) {
    (void)title;
    (void)item_id;
    (void)ok_text;
    if (!parent) return nullptr;
    auto prompt = std::make_unique<QtyPrompt>();
    prompt->_max = std::max<int64_t>(1, max_qty);
    prompt->_value = prompt->_max;
    prompt->_on_ok = std::move(on_ok);
    QtyPrompt* raw = prompt.get();
    parent->add_child(std::move(prompt));
    return raw;
}

void QtyPrompt::set_value(int64_t v) {
    _value = std::clamp<int64_t>(v, 1, _max);
}

void QtyPrompt::confirm() {
    if (_closed) return;
    _closed = true;
    // The caller's function may free the parent; the value is taken first.
    const int64_t chosen = _value;
    OnOk on_ok = std::move(_on_ok);
    queue_free();
    if (on_ok) on_ok(chosen);
}

void QtyPrompt::cancel() {
    if (_closed) return;
    _closed = true;
    _on_ok = nullptr;
    queue_free();
}
