/*
 * Shows the account's characters as cards and carries out what the player does with them. `open`
 * attaches the overlay and starts `_load`, which replaces the list with one card per entry of the
 * server's reply. A card's buttons lead to `_play`, which selects the character and then enters
 * the world, or to the deletion dialog, whose success loads the list again. Since the overlay can
 * be closed during a request, the coroutines look at `_closed` after each wait before they touch
 * anything.
 */
#include "client/scenes/login/character_select.h"

#include <memory>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/login/delete_character_dialog.h"
#include "client/scripts/character_sprite.h"
#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_host.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/vbox_container.h"

namespace {

// A list longer than any account holds is cut here, so that a broken reply cannot build
// thousands of figures.
constexpr size_t MAX_CARDS = 64;

const Color CARD_GROUND = Color::from_rgba8(0x16, 0x15, 0x1a);

// The card's frame: the kit's inset, with a gold edge for the active character (the kit's gold
// inset where the art has one).
std::shared_ptr<StyleBox> card_style(bool active) {
    auto flat = UiKit::_box(CARD_GROUND, active ? UiKit::GOLD : UiKit::EDGE, 1, 6);
    return UiKit::style(active ? "inset_focus" : "inset", flat);
}

// Falls back to the id, so that a record without a name still shows something the player can tell
// apart.
std::string name_of(const Json& record, const std::string& id) {
    const std::string name = jstr(record, "name");
    return name.empty() ? id : name;
}

}  // namespace

CharacterSelect* CharacterSelect::open(Node* parent) {
    if (!parent) return nullptr;
    auto* s = static_cast<CharacterSelect*>(parent->add_child(std::make_unique<CharacterSelect>()));
    // Loading starts only once the overlay is in the tree; the constructor does no more than build
    // the widgets.
    s->start(s->_load());
    return s;
}

CharacterSelect::CharacterSelect() {
    set_name("CharacterSelect");
    set_theme(UiKit::theme());
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    _build();
}

void CharacterSelect::_build() {
    UiKit::dim(this);
    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    auto* panel = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    panel->set_custom_minimum_size({420, 0});
    auto* col = static_cast<VBoxContainer*>(panel->add_child(UiKit::vbox(8)));

    auto* header = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    auto* title =
        static_cast<Label*>(header->add_child(UiKit::label("Seus personagens", 14, UiKit::GOLD)));
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* close_b = static_cast<Button*>(header->add_child(UiKit::close_button()));
    close_b->set_name("Close");
    close_b->pressed.connect(this, [this] { close(); });

    _list = static_cast<VBoxContainer*>(col->add_child(UiKit::vbox(6)));
    // Stands in until the first reply, when `_load` clears it away together with any other child
    // of the list.
    _list->add_child(UiKit::label("Carregando…", 10, UiKit::MUTED));

    _error = static_cast<Label*>(col->add_child(UiKit::wrapped("", 9, UiKit::RED)));
    _error->set_auto_translate(false);
    _error->hide();

    _create = static_cast<Button*>(col->add_child(UiKit::button("Criar personagem")));
    // Needs nothing from the overlay: Account takes over from here.
    _create->pressed.connect(this, [] { Account::instance().start_new_character(); });
}

// The flag is set before the signal goes out, so a handler that calls `close` again returns at
// once and `closed` is emitted a single time.
void CharacterSelect::close() {
    if (_closed) return;
    _closed = true;
    closed.emit();
    queue_free();
}

// An empty text hides the line; any other is cut to MAX_TEXT_BYTES and shown.
void CharacterSelect::_show_error(const std::string& text) {
    _error->set_text(UiKit::printable(text, MAX_TEXT_BYTES));
    _error->set_visible(!text.empty());
}

// Runs when the overlay opens and again after each deletion, so it has to work on a list that
// already holds cards.
Task<void> CharacterSelect::_load() {
    Json reply = co_await Net::instance().call_rpc("character_list");
    if (_closed) co_return;
    // The old content is removed only after the reply has come, so the cards stay visible during a
    // reload. Taking the last child each time leaves the positions of the others unchanged.
    while (_list->child_count() > 0)
        _list->remove_child(_list->child(_list->child_count() - 1)).reset();
    Lang& lang = Lang::instance();
    if (!jbool(reply, "ok")) {
        const std::string error = jstr(reply, "error");
        _show_error(error.empty() ? lang.t("Erro ao carregar os personagens.") : error);
        co_return;
    }
    const Json& characters = jarr(reply, "characters");
    // An entry that is not an object still takes up a card, built from defaults such as "?" for
    // the name.
    for (size_t i = 0; i < characters.size() && i < MAX_CARDS; ++i)
        _add_card(characters[i].is_object() ? characters[i] : Json::object());
    const int64_t max = jint(reply, "max", 1);
    // Counts the whole reply, not just the cards drawn, so the cut at MAX_CARDS does not affect
    // the limit. With a maximum of 3, three characters disable the button and two leave it usable.
    // A reply without "max" counts as 1.
    const bool full = static_cast<int64_t>(characters.size()) >= max;
    // From here on the text is translated in code, because the limit text carries a number.
    _create->set_auto_translate(false);
    _create->set_disabled(full);
    _create->set_text(full ? TextFormat::fill(lang.t("Limite de %d personagens"), max)
                           : lang.t("Criar personagem"));
}

// Builds one card from left to right: the figure, the name with its detail line, and the buttons.
// Missing fields fall back to defaults, so an incomplete summary still gives a complete card.
void CharacterSelect::_add_card(const Json& summary) {
    const std::string id = jstr(summary, "id");
    const std::string vocation = jstr(summary, "vocation");
    const std::string city = jstr(summary, "city_id");

    auto* card = static_cast<PanelContainer*>(_list->add_child(std::make_unique<PanelContainer>()));
    card->set_name("Card");
    card->add_theme_stylebox_override("panel", card_style(jbool(summary, "active")));
    auto* row = static_cast<HBoxContainer*>(card->add_child(UiKit::hbox(8)));

    auto* slot = row->add<CanvasHost>();
    slot->set_custom_minimum_size({48, 56});
    slot->set_v_size_flags(SIZE_SHRINK_CENTER);
    slot->set_origin({0, 0}, {24, 30});
    slot->set_content_scale({1.5f, 1.5f});
    // A copy, because the vocation is written into it; an appearance that is not an object is
    // replaced by an empty one.
    Json look = jget(summary, "appearance").is_object() ? summary["appearance"] : Json::object();
    // The summary's own vocation wins over one that the appearance may carry.
    look["vocation"] = vocation;
    slot->content()->add_child(CharacterSprite::create(look));

    auto* info = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(2)));
    info->set_h_size_flags(SIZE_EXPAND_FILL);
    info->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* name = static_cast<Label*>(info->add_child(UiKit::label(
        UiKit::printable(jstr(summary, "name", "?"), MAX_TEXT_BYTES), 12, UiKit::GOLD)));
    name->set_auto_translate(false);
    // The card is as wide as the list: a long name is cut, never pushing the buttons out.
    name->set_ellipsis(true);
    GameData& data = GameData::instance();
    // Vocation and city arrive as ids and are looked up in the game data. An id unknown there is
    // shown as it is.
    const std::string line = TextFormat::fill(
        Lang::instance().t("Nível %d · %s · %s"), jint(summary, "level", 1),
        name_of(data.vocation(vocation), vocation), name_of(data.city(city), city));
    auto* detail = static_cast<Label*>(
        info->add_child(UiKit::label(UiKit::printable(line, MAX_TEXT_BYTES), 9, UiKit::MUTED)));
    detail->set_auto_translate(false);
    detail->set_ellipsis(true);

    auto* buttons = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(4)));
    buttons->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* play = static_cast<Button*>(buttons->add_child(UiKit::primary_button("Jogar", 90)));
    // The id is captured by value, since the reply that `summary` refers to is gone by the time
    // the button is pressed. The delete button copies the whole summary for the same reason.
    play->pressed.connect(this, [this, id] { _on_play(id); });
    auto* del = static_cast<Button*>(buttons->add_child(UiKit::button("Apagar", 90)));
    del->set_text_color(UiKit::RED);
    del->pressed.connect(this, [this, summary] { _on_delete(summary); });
}

// The flag belongs to the overlay and not to the card, so while one selection is under way the
// play buttons of the other cards do nothing either.
void CharacterSelect::_on_play(std::string id) {
    if (_busy) return;
    _busy = true;
    start(_play(std::move(id)));
}

// Takes the id by value: a coroutine outlives the call that started it, and a reference could
// dangle after the first wait.
Task<void> CharacterSelect::_play(std::string id) {
    Json body = Json::object();
    body["id"] = id;
    Json reply = co_await Net::instance().call_rpc("character_select", body);
    if (_closed) co_return;
    if (!jbool(reply, "ok")) {
        _busy = false;
        const std::string error = jstr(reply, "error");
        _show_error(error.empty() ? Lang::instance().t("Não foi possível escolher o personagem.")
                                  : error);
        co_return;
    }
    // The server has to know the chosen character before the world is entered. On success `_busy`
    // stays true, which keeps further presses out until the world screen takes over; both failure
    // paths reset it so that the player can try again.
    const std::string error = co_await Account::instance().enter_world();
    if (_closed) co_return;
    if (!error.empty()) {
        _busy = false;
        _show_error(error);
    }
}

void CharacterSelect::_on_delete(Json summary) {
    // The dialog becomes a child of this overlay, and so goes away with it.
    DeleteCharacterDialog* dialog = DeleteCharacterDialog::open(this, summary);
    if (!dialog) return;
    dialog->deleted.connect(this, [this](const std::string& name) {
        UiKit::tell(TextFormat::fill(Lang::instance().t("%s foi apagado."), name), true);
        // A full reload instead of removing one card also brings the limit on the create button up
        // to date.
        start(_load());
    });
}
