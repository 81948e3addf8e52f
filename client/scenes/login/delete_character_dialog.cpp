/*
 * Asks the player to type a character's name before it is deleted. The text field calls
 * `_on_typed` on each change, which enables the delete button only while `confirms` accepts the
 * text. The button starts `_delete`, which sends the id and the typed name to the server. A
 * refusal leaves the dialog open with its error; a success closes it and then emits `deleted` for
 * the owner to act on.
 */
#include "client/scenes/login/delete_character_dialog.h"

#include <memory>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_case.h"
#include "client/core/text_format.h"
#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/vbox_container.h"

namespace {

// Red text on a button that keeps the muted look while disabled.
void red_text(Button* b) {
    for (const char* state :
         {"font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color"})
        b->add_theme_color_override(state, UiKit::RED);
}

}  // namespace

// The parent owns the dialog; the pointer returned is for connecting to its signals. A null parent
// gives null.
DeleteCharacterDialog* DeleteCharacterDialog::open(Control* parent, const Json& summary) {
    if (!parent) return nullptr;
    return static_cast<DeleteCharacterDialog*>(
        parent->add_child(std::make_unique<DeleteCharacterDialog>(summary)));
}

// Decides only whether the button can be pressed. For a character called "Ana", " ana " is enough
// while "An" is not.
bool DeleteCharacterDialog::confirms(std::string_view typed, std::string_view name) {
    return TextCase::same_name(typed, name);
}

// Id and name are copied out of the summary, which is not needed once the constructor returns.
DeleteCharacterDialog::DeleteCharacterDialog(const Json& summary)
    : _id(jstr(summary, "id")), _name(jstr(summary, "name")) {
    set_name("DeleteCharacterDialog");
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    _build();
}

void DeleteCharacterDialog::_build() {
    Lang& lang = Lang::instance();
    UiKit::dim(this, 0.85f);
    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    auto* panel = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    panel->set_custom_minimum_size({340, 0});
    auto* col = static_cast<VBoxContainer*>(panel->add_child(UiKit::vbox(8)));
    // The panel moves its content into a scroll area when first shown, which takes the
    // keyboard away again: the field takes it once that is done.
    panel->first_shown.connect(this, [this] {
        // `_field` is made further down in `_build`. The callback reads the member when it runs,
        // so connecting this early is fine as long as the panel is first shown after `_build` has
        // finished.
        call_deferred([this] { _field->grab_focus(); });
    });

    // The phrase is translated before the name goes in, and the label's own translation is off,
    // because the finished text is no longer the known phrase.
    auto* title = static_cast<Label*>(col->add_child(
        UiKit::label(TextFormat::fill(lang.t("Apagar %s?"), _name), 12, UiKit::RED)));
    title->set_auto_translate(false);
    col->add_child(UiKit::wrapped(
        "O personagem e tudo o que é dele somem para sempre: itens, dinheiro, casa, missões e "
        "títulos. Não dá para desfazer.",
        9, UiKit::TEXT));
    auto* prompt = static_cast<Label*>(col->add_child(
        UiKit::label(TextFormat::fill(lang.t("Digite %s para confirmar:"), _name), 10)));
    prompt->set_auto_translate(false);

    _field = static_cast<LineEdit*>(col->add_child(UiKit::line_edit(_name)));
    _field->set_name("ConfirmName");
    _field->set_auto_translate(false);
    // Keeps the delete button in step with the text: editing a matching name into something else
    // disables it again.
    _field->text_changed.connect(this, [this](const std::string& t) { _on_typed(t); });

    _error = static_cast<Label*>(col->add_child(UiKit::wrapped("", 9, UiKit::RED)));
    _error->set_auto_translate(false);
    _error->hide();

    auto* buttons = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(8)));
    auto* cancel = static_cast<Button*>(buttons->add_child(UiKit::button("Cancelar", 100)));
    cancel->set_h_size_flags(SIZE_EXPAND_FILL);
    cancel->pressed.connect(this, [this] { close(); });
    _confirm = static_cast<Button*>(buttons->add_child(UiKit::button("Apagar para sempre", 120)));
    _confirm->set_h_size_flags(SIZE_EXPAND_FILL);
    red_text(_confirm);
    // Has to start disabled, since `_on_typed` runs only when the text changes and not for the
    // empty field at the start.
    _confirm->set_disabled(true);
    _confirm->pressed.connect(this, [this] { start(_delete()); });
}

// A second call returns early, so the dialog is queued for removal once. `deleted` is not emitted
// here, which is what makes this the way out for "Cancelar".
void DeleteCharacterDialog::close() {
    if (_closed) return;
    _closed = true;
    queue_free();
}

void DeleteCharacterDialog::_on_typed(const std::string& text) {
    _confirm->set_disabled(!confirms(text, _name));
}

void DeleteCharacterDialog::_show_error(const std::string& text) {
    _error->set_text(text);
    _error->set_visible(!text.empty());
}

Task<void> DeleteCharacterDialog::_delete() {
    _confirm->set_disabled(true);
    Json body = Json::object();
    body["id"] = _id;
    // The name goes exactly as typed: the server judges it too.
    body["name"] = _field->text();
    Json reply = co_await Net::instance().call_rpc("character_delete", body);
    // "Cancelar" remains usable during the request, so the dialog may already be on its way out
    // when the reply comes.
    if (_closed) co_return;
    if (!jbool(reply, "ok")) {
        const std::string error = jstr(reply, "error");
        _show_error(error.empty() ? Lang::instance().t("Não foi possível apagar.") : error);
        // The typed name is still in the field, so the player can try again without entering it
        // anew.
        _confirm->set_disabled(false);
        co_return;
    }
    close();
    // Emitted after `close`, so that handlers find the dialog already closing. This reads `_name`
    // once more and so depends on `queue_free` not destroying the object on the spot.
    deleted.emit(_name);
}
