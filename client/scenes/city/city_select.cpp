/*
 * Lets the player choose a home city from cards built out of a server reply. The constructor lays
 * out the page with a loading text and starts `_load`, which swaps that text for cards or an
 * error. Pressing a card's button starts `_choose`, which asks the server to create the character
 * and then either goes to the world scene or shows the error and lets the player try again.
 * `_choosing` is held from the press until a failure, so one request runs at a time.
 */
#include "client/scenes/city/city_select.h"

#include <algorithm>
#include <memory>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_case.h"
#include "client/core/text_format.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/vbox_container.h"

namespace {

// More cards than a screen can hold are not built.
constexpr size_t MAX_CARDS = 16;
// Favoured vocations listed on one card, at most.
constexpr size_t MAX_FAVOURED = 32;

// Prefers the name in the game tables. For an id without one it gives `missing`, or the id itself
// when `missing` is empty: an unknown "abc" shows as "abc" with "" and as "?" with "?".
std::string vocation_name(const std::string& id, std::string_view missing) {
    const std::string name = jstr(GameData::instance().vocation(id), "name");
    if (!name.empty()) return name;
    return missing.empty() ? id : std::string(missing);
}

// A line of a card, mostly the server's words: cut, and a one-line one ellipsized at the card's
// width, so that no text pushes "Morar aqui" or its neighbours off the screen.
Label* line(Control* parent, std::string text, Color color = UiKit::TEXT, bool wrap = false) {
    // The limits count bytes, not letters: in UTF-8 an accented letter such as "ã" takes two, so
    // Portuguese text is cut a little before 120 or 160 characters.
    text =
        UiKit::printable(text, wrap ? CitySelect::MAX_WRAPPED_BYTES : CitySelect::MAX_LINE_BYTES);
    auto l =
        wrap ? UiKit::wrapped(std::move(text), 9, color) : UiKit::label(std::move(text), 9, color);
    // The text comes here already translated or in the server's words, so it must not be looked up
    // again.
    l->set_auto_translate(false);
    if (!wrap) l->set_ellipsis(true);
    return static_cast<Label*>(parent->add_child(std::move(l)));
}

}  // namespace

CitySelect::CitySelect() {
    set_name("CitySelect");
    set_theme(UiKit::theme());
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // Read before the cards exist, since `_add_card` compares each city's vocations with it.
    _vocation = jstr(Account::instance().draft, "vocation");
    _build();
    // Has to follow `_build`: loading writes to the card row and the error line created there.
    start(_load());
}

void CitySelect::_build() {
    Lang& lang = Lang::instance();
    UiKit::background(this);
    auto* margin = add<MarginContainer>();
    margin->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    margin->set_margin_all(12);
    auto* col = static_cast<VBoxContainer*>(margin->add_child(UiKit::vbox(8)));

    const std::string name = jstr(Account::instance().draft, "name");
    _title = static_cast<Label*>(
        col->add_child(UiKit::label(TextFormat::fill(lang.t("Onde %s vai morar e renascer?"),
                                                     name.empty() ? lang.t("você") : name),
                                    14, UiKit::GOLD)));
    // The title has the player's name filled in, so the finished text is not a translation key.
    _title->set_auto_translate(false);
    _title->set_horizontal_alignment(HAlign::CENTER);

    _cards = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(8)));
    _cards->set_name("Cards");
    _cards->set_v_size_flags(SIZE_EXPAND_FILL);
    _cards->add_child(UiKit::label("Carregando cidades…", 10, UiKit::MUTED));

    _error = static_cast<Label*>(col->add_child(UiKit::wrapped("", 9, UiKit::RED)));
    _error->set_name("Error");
    _error->set_auto_translate(false);

    auto* footer = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(8)));
    _back = static_cast<Button*>(footer->add_child(UiKit::button("\u2039  Voltar", 100)));
    _back->pressed.connect(this, [this] {
        if (_choosing) return;
        Account::instance().go(std::string(Account::CREATE_SCENE));
    });
    auto* note = static_cast<Label*>(footer->add_child(
        UiKit::wrapped("Mudar de cidade depois é possível, com custo e espera.", 9, UiKit::MUTED)));
    note->set_h_size_flags(SIZE_EXPAND_FILL);
    note->set_v_size_flags(SIZE_SHRINK_CENTER);
}

void CitySelect::_show_error(const std::string& text) {
    // An empty text clears the line, which is how a new attempt removes the previous error.
    _error->set_text(UiKit::printable(text, MAX_WRAPPED_BYTES));
}

Task<void> CitySelect::_load() {
    Json reply = co_await Net::instance().call_rpc("list_cities");
    // Takes out the loading text before the reply is examined, so a failure leaves an empty row
    // with the error beneath it. Each child is destroyed at once, and the count drops by one per
    // pass until the loop ends.
    while (_cards->child_count() > 0)
        _cards->remove_child(_cards->child(_cards->child_count() - 1)).reset();
    const Json& cities = jget(reply, "cities");
    if (!jbool(reply, "ok") || !cities.is_array()) {
        // A success without its list is shown as the failure it is.
        const std::string error = jbool(reply, "ok") ? "" : jstr(reply, "error");
        // The server's own words win when there are any; a failure without text, or a success
        // without a list, gets the translated general message.
        _show_error(error.empty() ? Lang::instance().t("Não foi possível carregar as cidades.")
                                  : error);
        co_return;
    }
    const int64_t bonus = jint(reply, "arrival_bonus_cash", 0);
    // Counts the cards built, not the entries read, so skipped entries do not use up the limit. If
    // the first 3 entries are malformed, the 16 cards come from entries 4 to 19.
    size_t shown = 0;
    for (const Json& city : cities) {
        if (shown >= MAX_CARDS) break;
        // A card the city cannot be chosen by is left out.
        if (!city.is_object() || !jget(city, "id").is_string()) continue;
        _add_card(city, bonus);
        ++shown;
    }
    if (_choosing) _set_enabled(false);
}

void CitySelect::_add_card(const Json& city, int64_t bonus_cash) {
    Lang& lang = Lang::instance();
    const std::string id = jstr(city, "id");
    // A city counts as open unless the server says otherwise.
    const bool open = jbool(city, "open", true);

    auto* card = _cards->add<PanelContainer>();
    card->set_name("City_" + id);
    card->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* col = static_cast<VBoxContainer*>(card->add_child(UiKit::vbox(4)));
    // A city the tables know keeps the one name (and text) they give it in this language, the
    // name the world screen shows on arrival; the server words others.
    const Json& known = GameData::instance().city(id);
    auto* name = line(col, TextCase::upper(jstr(known, "name", lang.server(jstr(city, "name")))),
                      UiKit::GOLD);
    name->set_font_size(12);
    line(col, lang.server(jstr(city, "specialization")), UiKit::TEXT, true);
    line(col, TextFormat::fill(lang.t("Moradores: %d"), jint(city, "residents")));
    line(col, TextFormat::fill(lang.t("Tier de obra: %d"), jint(city, "tier")));

    std::string favoured;
    bool good_for_me = false;
    const Json& list = jarr(city, "favored_vocations");
    // Vocations beyond the first 32 are neither listed nor compared, so they cannot bring up the
    // green line below.
    for (size_t i = 0; i < list.size() && i < MAX_FAVOURED; ++i) {
        const std::string v = as_str(list[i]);
        if (!favoured.empty()) favoured += ", ";
        favoured += vocation_name(v, "");
        // Ids are compared, not the displayed names, which depend on the tables. The emptiness
        // test keeps a draft without a vocation from matching an empty id.
        if (!_vocation.empty() && v == _vocation) good_for_me = true;
    }
    line(col, TextFormat::fill(lang.t("Favorece: %s"), favoured), UiKit::TEXT, true);
    if (good_for_me) {
        line(col, TextFormat::fill(lang.t("Boa cidade para %s"), vocation_name(_vocation, "")),
             UiKit::GREEN, true);
    }
    const std::string needed = jstr(city, "needed_vocation");
    // A city that names no vocation shows "?". Without the emptiness test, that missing value
    // would equal a missing vocation in the draft and turn the line green.
    line(col, TextFormat::fill(lang.t("Precisa de: %s"), vocation_name(needed, "?")),
         !_vocation.empty() && needed == _vocation ? UiKit::GREEN : UiKit::TEXT, true);
    // The city says whether it pays the bonus; the amount is one value for the whole reply, 0 when
    // absent.
    if (jbool(city, "arrival_bonus")) {
        line(col, TextFormat::fill(lang.t("Bônus de chegada: +%d cash"), bonus_cash), UiKit::GREEN,
             true);
    }
    auto* about =
        line(col, jstr(known, "text", lang.server(jstr(city, "description"))), UiKit::MUTED, true);
    // Takes up the card's spare height, which keeps the button below at the foot of the card
    // whatever the length of the texts.
    about->set_v_size_flags(SIZE_EXPAND_FILL);

    if (open) {
        auto* choose = static_cast<Button*>(col->add_child(UiKit::primary_button("Morar aqui")));
        choose->set_name("Choose_" + id);
        // The id is captured by value because the reply it was read from is gone once `_load`
        // ends, long before a press.
        choose->pressed.connect(this, [this, id] { _on_choose(id); });
        _choices.push_back(choose);
    } else {
        // This button is left out of `_choices` on purpose: `_set_enabled(true)` after a failed
        // creation would otherwise make a closed city selectable.
        auto* soon = static_cast<Button*>(col->add_child(UiKit::button(lang.t("Em breve"))));
        soon->set_auto_translate(false);
        soon->set_disabled(true);
        card->set_modulate(Color(1, 1, 1, CLOSED_ALPHA));
    }
}

void CitySelect::_set_enabled(bool on) {
    _back->set_disabled(!on);
    for (Button* b : _choices)
        b->set_disabled(!on);
}

void CitySelect::_on_choose(std::string city_id) {
    if (_choosing) return;
    // Set before the coroutine starts, so a press on another card is dropped from this point on.
    // The id is passed by value into `_choose`, whose frame keeps it alive while the request is
    // pending.
    _choosing = true;
    start(_choose(std::move(city_id)));
}

Task<void> CitySelect::_choose(std::string city_id) {
    _set_enabled(false);
    _show_error("");
    Json reply = co_await Account::instance().create_in_city(city_id);
    // On success the buttons stay disabled and `_choosing` stays set, so nothing more can be
    // chosen here while the scene changes.
    if (jbool(reply, "ok")) {
        Account& account = Account::instance();
        account.show_loading();
        account.go(std::string(Account::WORLD_SCENE));
        co_return;
    }
    const std::string error = jstr(reply, "error");
    _show_error(error.empty() ? Lang::instance().t("Não foi possível criar o personagem.") : error);
    _set_enabled(true);
    // Both halves of the lock are released after a failure. With the buttons enabled but this
    // still set, each press would be ignored by the guards in `_on_choose` and the back button.
    _choosing = false;
}
