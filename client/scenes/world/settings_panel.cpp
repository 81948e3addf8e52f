/*
 * Builds the settings dialog in one pass and then keeps its texts current. Both open functions add
 * the panel to the parent and run _build, which adds the in-world rows and buttons around a common
 * middle part when asked to. The handlers pass a change straight to the service that owns it and,
 * where a caption shows the state, call _relabel, which reads that state back. A language change
 * ends in the same _relabel. The connection line is the exception, as process polls it each frame.
 * Closing goes through _on_close, which acts once.
 */
#include "client/scenes/world/settings_panel.h"

#include <memory>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/screen_fit.h"
#include "client/core/text_format.h"
#include "client/core/touch_scroll.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/sound.h"
#include "client/scenes/world/feedback_panel.h"
#include "client/ui/house_guide.h"
#include "client/ui/fit_panel.h"
#include "client/ui/scroll_dropdown.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scheduler.h"
#include "engine/host/build_settings.h"
#include "engine/host/host.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// A row of a label of fixed width and the control that sets it.
HBoxContainer* setting_row(VBoxContainer* col, std::string label) {
    auto* row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    auto* name = static_cast<Label*>(row->add_child(UiKit::label(std::move(label))));
    name->set_custom_minimum_size({70, 0});
    name->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    return row;
}

// The caller connects value_changed after this returns, and the starting value is set without a
// signal, so building the dialog neither sets a volume nor plays the click. The range 0 to 1 in
// steps of 0.05 gives 21 positions.
Slider* volume_slider(HBoxContainer* row, double value) {
    auto* s = row->add<Slider>();
    s->set_range(0.0, 1.0, 0.05);
    s->set_value_no_signal(value);
    s->set_custom_minimum_size({120, 24});
    s->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    s->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    // A sideways touch drag moves the slider instead of scrolling the dialog.
    s->add_to_group(TouchScroll::DRAG_OK);
    return s;
}

}  // namespace

SettingsPanel* SettingsPanel::open(Control* parent, std::function<std::string()> net_text) {
    if (!parent) return nullptr;
    auto* panel = parent->add<SettingsPanel>();
    panel->set_name("SettingsPanel");
    // Set before _build, because _world_rows calls it for the line's first text.
    panel->_net_text = std::move(net_text);
    panel->_build(true);
    return panel;
}

SettingsPanel* SettingsPanel::open_login(Control* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<SettingsPanel>();
    panel->set_name("SettingsPanel");
    panel->_build(false);
    return panel;
}

// The order of the calls is the order of the rows in the box. _relabel has to come last: it writes
// to _version, _sound and _scene_fx without a null check, so all three must exist by then.
void SettingsPanel::_build(bool in_world) {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    auto* col = UiKit::modal_card(this, MIN_WIDTH);

    col->add_child(UiKit::label("Configurações", 12, UiKit::GOLD));
    auto close = UiKit::close_button();
    close->set_name("Close");
    close->pressed.connect(this, [this] { _on_close(); });
    UiKit::top_close(col, std::move(close));

    if (in_world) _world_rows(col);

    _version = static_cast<Label*>(col->add_child(UiKit::label("", 9, UiKit::MUTED)));
    _version->set_auto_translate(false);

    HBoxContainer* lang_row = setting_row(col, "Idioma");
    _language = lang_row->add<ScrollDropdown>();
    _language->set_name("Idioma");
    _language->set_auto_translate(false);  // each language by its own name
    _language->set_h_size_flags(SIZE_EXPAND_FILL);
    for (const auto& l : Lang::LANGUAGES) {
        _language->add_item(std::string(l.name));
        // Items are added in the order of Lang::LANGUAGES, so an item's index is also its
        // language's index, which the handler below relies on. The current language is selected
        // before that handler is connected, so opening the dialog does not set the language again.
        if (l.code == Lang::instance().code()) _language->select(_language->item_count() - 1);
    }
    _language->item_selected.connect(this, [](int64_t index) {
        // Rejects an index outside the table, such as -1, which the cast to size_t would turn into
        // a huge one.
        if (index < 0 || index >= int64_t(Lang::LANGUAGES.size())) return;
        Lang::instance().set_language(Lang::LANGUAGES[size_t(index)].code);
    });

    _sfx = volume_slider(setting_row(col, "Efeitos"), Sound::sfx_volume());
    _sfx->set_name("Efeitos");
    // set_volumes takes both levels, so each slider passes the other's current one along
    // unchanged.
    _sfx->value_changed.connect(this, [](double v) {
        Sound::set_volumes(v, Sound::music_volume());
        // The new level is heard at once.
        Sound::play("click", std::nullopt, 0.0, 0.0);
    });
    _music = volume_slider(setting_row(col, "Música"), Sound::music_volume());
    _music->set_name("Musica");
    _music->value_changed.connect(this,
                                  [](double v) { Sound::set_volumes(Sound::sfx_volume(), v); });

    _sound = static_cast<Button*>(col->add_child(UiKit::button("")));
    _sound->set_name("Som");
    _sound->set_auto_translate(false);
    _sound->pressed.connect(this, [this] {
        Sound::set_muted(!Sound::muted());
        _relabel();
    });

    _scene_fx = static_cast<Button*>(col->add_child(UiKit::button("")));
    _scene_fx->set_name("EfeitosCenario");
    _scene_fx->set_auto_translate(false);
    // With levels 0 to 2, adding 2 modulo 3 is a step of minus one that cannot go negative: 2
    // gives 1, 1 gives 0, and 0 gives 2.
    _scene_fx->pressed.connect(this, [this] {
        // One step down each press, wrapping from Off to High.
        SceneFx::set_level((SceneFx::level() + 2) % 3);
        _relabel();
        UiKit::tell(t("Vale ao entrar na próxima zona."), true);
    });

    // On a phone there is no window button, so _window stays null and _relabel skips it.
    if (!ScreenFit::instance().is_phone()) {
        _window = static_cast<Button*>(col->add_child(UiKit::button("")));
        _window->set_name("TelaCheia");
        _window->set_auto_translate(false);
        _window->pressed.connect(this, [this] {
            Host& host = Host::instance();
            host.set_fullscreen(!host.is_fullscreen());
            start(_relabel_window_later());
        });
    }

    if (in_world) _world_buttons(col);

    // The captions composed in code have automatic translation turned off, so a new language
    // reaches them only through this call.
    Lang::instance().changed.connect(this, [this](std::string) { _relabel(); });
    _relabel();
}

void SettingsPanel::_world_rows(VBoxContainer* col) {
    _character = static_cast<Label*>(col->add_child(UiKit::label("", 10)));
    _character->set_name("CharacterLine");
    // A player's name is shown as typed.
    _character->set_auto_translate(false);
    _net_line = static_cast<Label*>(col->add_child(UiKit::wrapped("", 8, UiKit::MUTED)));
    _net_line->set_name("SettingsNetLine");
    _net_line->set_auto_translate(false);  // composed already translated
    // An empty std::function throws when called, so a dialog opened without net_text leaves the
    // line blank.
    if (_net_text) _net_line->set_text(_net_text());
}

void SettingsPanel::_world_buttons(VBoxContainer* col) {
    // Returns the button so that each call below can connect its handler on the spot.
    auto add = [&](std::string text, std::string name) {
        auto* b = static_cast<Button*>(col->add_child(UiKit::button(std::move(text))));
        b->set_name(std::move(name));
        return b;
    };
    add("Ver a apresentação", "Intro")->pressed.connect(this, [this] { _show_intro(); });
    add("Enviar feedback (bug, sugestão)", "Feedback")->pressed.connect(this, [this] {
        // Inside this dialog, so that it goes when the dialog goes.
        if (feedback()) return;
        _feedback = FeedbackPanel::open(this);
        // The weak watch lets feedback() tell later whether the raw pointer still has a living
        // object behind it.
        if (_feedback) _feedback_life = _feedback->lifetime().watch();
    });
    add("Trocar de personagem", "SwitchCharacter")->pressed.connect(this, [this] {
        // _leaving is shared with the sign-out button and is not cleared in this panel, so only
        // the first press of either one takes effect.
        if (_leaving) return;
        _leaving = true;
        Account::instance().switch_character();
    });
    add("Sair da conta", "LogOut")->pressed.connect(this, [this] {
        if (_leaving) return;
        _leaving = true;
        // On the screen beneath: the sign-out goes on if this dialog is closed meanwhile.
        Node* host = parent() ? parent() : this;
        host->start(Account::instance().log_out());
    });
}

// The expired test must come first: it keeps a freed dialog's pointer from being read, and it also
// holds before the first opening, when _feedback is null. A dialog queued for deletion counts as
// closed, so a new one can be opened without waiting for the old one to go.
Control* SettingsPanel::feedback() const {
    return _feedback_life.expired() || _feedback->is_queued_for_deletion() ? nullptr : _feedback;
}

// Joins the pages of the guides into one array, in the order of INTRO_GUIDES; a guide that is not
// an array is passed over. The pages are opened on this dialog's parent and not on the dialog,
// which _on_close frees right after.
void SettingsPanel::_show_intro() {
    Json pages = Json::array();
    for (std::string_view id : INTRO_GUIDES) {
        const Json guide = GameData::instance().guide(id);
        if (!guide.is_array()) continue;
        for (const Json& page : guide)
            pages.push_back(page);
    }
    if (auto* host = dynamic_cast<Control*>(parent()))
        HouseGuide::open_pages(host, std::move(pages));
    _on_close();
}

// Compares first, so that an unchanged text does not touch the label. On the sign-in form both
// members are empty and this does nothing.
void SettingsPanel::process(double /*delta*/) {
    if (_net_line && _net_text) {
        std::string text = _net_text();
        if (text != _net_line->text()) _net_line->set_text(std::move(text));
    }
}

// Reads the services' present state, so a handler must change the service first and call this
// afterwards. The character line and the window button can be absent and are tested; the other
// captions are in both forms.
void SettingsPanel::_relabel() {
    std::string_view version = BuildSettings::app_version();
    if (version.empty()) version = DEFAULT_VERSION;
    _version->set_text(TextFormat::fill(t("Versão %s"), version));
    _sound->set_text(t(Sound::muted() ? "Som: desligado" : "Som: ligado"));
    if (_character) {
        const Json& character = Account::instance().character;
        // The test for empty follows the cleaning, so a name with nothing left to show also
        // becomes "?".
        std::string name = UiKit::printable(jstr(character, "name"), MAX_NAME_BYTES);
        if (name.empty()) name = "?";
        // The character holds a vocation id; the shown name is looked up in the game data.
        std::string vocation =
            jstr(GameData::instance().vocation(jstr(character, "vocation")), "name");
        if (vocation.empty()) vocation = "?";
        _character->set_text(TextFormat::fill(t("%s · %s"), name, vocation));
    }
    // The level is the index into LEVEL_NAMES, so it must stay within that table.
    const int level = SceneFx::level();
    _scene_fx->set_text(
        TextFormat::fill(t("Efeitos do cenário: %s"), t(SceneFx::LEVEL_NAMES[size_t(level)])));
    if (_window)
        _window->set_text(
            t(Host::instance().is_fullscreen() ? "Tela cheia: ligada" : "Tela cheia: desligada"));
}

Task<void> SettingsPanel::_relabel_window_later() {
    // The window takes a moment to change mode; the task dies with the dialog.
    co_await delay_ms(WINDOW_RELABEL_MS);
    _relabel();
}

// The flag is set before closed is emitted, so a listener that calls back into _on_close returns
// at once instead of emitting again.
void SettingsPanel::_on_close() {
    if (_closing) return;
    _closing = true;
    closed.emit();
    queue_free();
}
