/*
 * Builds a modal form with a choice of report kind, a text box and a send button, and posts the
 * report to the server as the "feedback" call. send() checks the text and starts _post(), which
 * waits for the reply, tells the player the result and empties the box on success. Two flags guard
 * this: _busy allows one report on its way at a time, and _closing silences whatever finishes
 * after the dialog was closed.
 */
#include "client/scenes/world/feedback_panel.h"

#include <cmath>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/host/build_settings.h"
#include "engine/host/host.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/text_edit.h"
#include "engine/ui/vbox_container.h"

namespace {

// Characters, not bytes: "ção" is three.
size_t char_count(std::string_view s) {
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). "ção" has five
    // bytes, two of them continuations, which leaves three.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// The parent holds the new panel; a null parent gives null.
FeedbackPanel* FeedbackPanel::open(Control* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<FeedbackPanel>();
    panel->set_name("FeedbackPanel");
    panel->_build();
    return panel;
}

Json FeedbackPanel::client_block() {
    const Host& host = Host::instance();
    Json block = Json::object();
    block["model"] = host.device_model();
    block["os"] = host.os_name();
    block["version"] = std::string(BuildSettings::app_version());
    // Rounded to the nearest whole number: 59.7 is sent as 60.
    block["fps"] = static_cast<int64_t>(std::lround(host.frames_per_second()));
    block["ping_ms"] = Net::instance().last_ping_ms;
    block["screen"] = TextFormat::fill("%dx%d", static_cast<int64_t>(host.window_width()),
                                       static_cast<int64_t>(host.window_height()));
    return block;
}

void FeedbackPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    auto* col = UiKit::modal_card(this, MIN_WIDTH);

    col->add_child(UiKit::label("Enviar feedback", 12, UiKit::GOLD));
    auto close = UiKit::close_button();
    close->set_name("FeedbackClose");
    close->pressed.connect(this, [this] { _close(); });
    UiKit::top_close(col, std::move(close));

    auto* kinds = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    for (size_t i = 0; i < KINDS.size(); ++i) {
        auto* b =
            static_cast<Button*>(kinds->add_child(UiKit::button(std::string(KINDS[i].button))));
        b->set_name("Kind_" + std::string(KINDS[i].id));
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        // The index is captured by value, so each button passes its own.
        b->pressed.connect(this, [this, i] { choose(i); });
        _kinds[i] = b;
    }

    _box = col->add<TextEdit>();
    _box->set_name("FeedbackText");
    _box->set_placeholder("Conte o que aconteceu, onde estava e o que esperava…");
    _box->set_max_length(MAX_BYTES);
    _box->set_custom_minimum_size({0, 110});

    _send = static_cast<Button*>(col->add_child(UiKit::primary_button("Enviar")));
    _send->set_name("FeedbackSend");
    _send->pressed.connect(this, [this] { send(); });

    // Runs after the buttons exist, so that the first one starts out marked as chosen.
    choose(0);
}

// The chosen kind's button is the disabled one, which marks the choice and blocks a second press
// on it. An index out of range changes nothing.
void FeedbackPanel::choose(size_t i) {
    if (i >= KINDS.size()) return;
    _kind = std::string(KINDS[i].id);
    for (size_t k = 0; k < _kinds.size(); ++k)
        if (_kinds[k]) _kinds[k]->set_disabled(k == i);
}

void FeedbackPanel::send() {
    if (_closing || !_box) return;
    const std::string text(UiKit::trimmed(_box->text()));
    // Checked before the busy flag: a too-short report is refused even while one is on its way.
    if (char_count(text) < MIN_CHARS) {
        UiKit::tell(Lang::instance().t("Escreva o que aconteceu."), false);
        return;
    }
    if (_busy) return;
    // Set before the task starts, so a quick second press is dropped.
    _busy = true;
    start(_post(text));
}

// Takes the text by value, since the string in send() ends when that call returns. The kind is
// read before the wait, so choosing another meanwhile does not alter the report already sent.
Task<void> FeedbackPanel::_post(std::string text) {
    Json body = Json::object();
    body["kind"] = _kind;
    body["text"] = std::move(text);
    body["client"] = client_block();
    const Json reply = co_await Net::instance().call_rpc("feedback", std::move(body));
    _busy = false;
    if (_closing) co_return;
    // A reply without "ok" counts as a failure and the written text stays for another try. The
    // message falls back from "text" to "error" to a fixed line.
    const bool ok = jbool(reply, "ok");
    std::string line = jstr(reply, "text");
    if (line.empty()) line = jstr(reply, "error");
    if (line.empty()) line = Lang::instance().t("O servidor não respondeu.");
    UiKit::tell(line, ok);
    // The kind stays chosen, so a second report of the same kind is one text away.
    if (ok) _box->set_text("");
}

void FeedbackPanel::_close() {
    if (_closing) return;
    // Set before the panel is queued for freeing, so a press or reply arriving in between does
    // nothing.
    _closing = true;
    queue_free();
}
