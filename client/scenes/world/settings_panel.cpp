#include "client/scenes/world/settings_panel.h"

#include <memory>

#include "client/core/lang.h"
#include "client/core/screen_fit.h"
#include "client/core/text_format.h"
#include "client/core/touch_scroll.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/sound.h"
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

SettingsPanel* SettingsPanel::open_login(Control* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<SettingsPanel>();
    panel->set_name("SettingsPanel");
    panel->_build();
    return panel;
}

void SettingsPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    UiKit::dim(this);

    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    centre->set_mouse_filter(MouseFilter::IGNORE);
    auto* box = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    box->set_custom_minimum_size({MIN_WIDTH, 0});
    auto* col = static_cast<VBoxContainer*>(box->add_child(UiKit::vbox()));

    col->add_child(UiKit::label("Configurações", 12, UiKit::GOLD));
    auto close = UiKit::close_button();
    close->set_name("Close");
    close->pressed.connect(this, [this] { _on_close(); });
    UiKit::top_close(col, std::move(close));

    _version = static_cast<Label*>(col->add_child(UiKit::label("", 9, UiKit::MUTED)));
    _version->set_auto_translate(false);

    HBoxContainer* lang_row = setting_row(col, "Idioma");
    _language = lang_row->add<ScrollDropdown>();
    _language->set_name("Idioma");
    _language->set_auto_translate(false);  // each language by its own name
    _language->set_h_size_flags(SIZE_EXPAND_FILL);
    for (const auto& l : Lang::LANGUAGES) {
        _language->add_item(std::string(l.name));
        if (l.code == Lang::instance().code()) _language->select(_language->item_count() - 1);
    }
    _language->item_selected.connect(this, [](int64_t index) {
        if (index < 0 || index >= int64_t(Lang::LANGUAGES.size())) return;
        Lang::instance().set_language(Lang::LANGUAGES[size_t(index)].code);
    });

    _sfx = volume_slider(setting_row(col, "Efeitos"), Sound::sfx_volume());
    _sfx->set_name("Efeitos");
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
    _scene_fx->pressed.connect(this, [this] {
        // One step down each press, wrapping from Off to High.
        SceneFx::set_level((SceneFx::level() + 2) % 3);
        _relabel();
        UiKit::tell(t("Vale ao entrar na próxima zona."), true);
    });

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

    Lang::instance().changed.connect(this, [this](std::string) { _relabel(); });
    _relabel();
}

void SettingsPanel::_relabel() {
    std::string_view version = BuildSettings::app_version();
    if (version.empty()) version = DEFAULT_VERSION;
    _version->set_text(TextFormat::fill(t("Versão %s"), version));
    _sound->set_text(t(Sound::muted() ? "Som: desligado" : "Som: ligado"));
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

void SettingsPanel::_on_close() {
    if (_closing) return;
    _closing = true;
    closed.emit();
    queue_free();
}
