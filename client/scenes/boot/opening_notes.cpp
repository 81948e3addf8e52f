/*
 * Shows the credit, then either the developer's notice or nothing more, and reports through
 * `finished`. The credit is left by whichever comes first, its timer or a press, and `_credit`
 * records that this has happened so the other does nothing. The flag file decides whether the
 * notice follows. Both screens are put up by `_show`, which replaces the one before, and both
 * paths end in `_finish`.
 */
#include "client/scenes/boot/opening_notes.h"

#include <algorithm>
#include <memory>
#include <string>

#include "client/core/game_data.h"
#include "client/core/screen_fit.h"
#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scheduler.h"
#include "engine/core/tween.h"
#include "engine/io/vfs.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr Vec2 LOGO_MIN{220, 156};
constexpr float CREDIT_SPACING = 4.0f;
constexpr float NOTICE_SPACING = 8.0f;
constexpr float NOTICE_MAX_W = 520.0f;
constexpr float NOTICE_SIDE = 32.0f;
constexpr float AUTHOR_SIZE = 18.0f;
constexpr float BUTTON_MIN_W = 160.0f;

// Hands the same pointer back so calls can be chained. With the pointer ignored here, a press on
// the background or logo reaches the notes' own `_gui_input`.
template <class T>
T* passive(T* c) {
    c->set_mouse_filter(Control::MouseFilter::IGNORE);
    return c;
}

}  // namespace

OpeningNotes::OpeningNotes() : Control("OpeningNotes") {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_mouse_filter(MouseFilter::STOP);
    set_theme(UiKit::theme());
    passive(add<ColorRect>(BG))->set_anchors_and_offsets_preset(Preset::FULL_RECT);
}

void OpeningNotes::ready() {
    // The credit goes up before its timer starts, because the timer acts only while `_credit` is
    // set.
    _show_credit();
    start(_credit_time());
}

Task<void> OpeningNotes::_credit_time() {
    // Waits 2500 ms and is not cancelled by a press. Without the test below, it would leave the
    // credit a second time and rebuild a notice the player is already reading.
    co_await delay_ms(static_cast<int64_t>(CREDIT_SECONDS * 1000));
    // A press may have left the credit already.
    if (_credit) _leave_credit();
}

void OpeningNotes::_gui_input(InputEvent& event) {
    // Once the credit is gone a press does nothing here except be accepted; the notice is left by
    // its button.
    if (event.kind == InputEvent::Kind::MOUSE_BUTTON && event.pressed && _credit) _leave_credit();
    if (event.is_pointer()) accept_event();
}

void OpeningNotes::_show_credit() {
    _credit = true;
    Control* centre = _show("Credit");
    auto* col =
        passive(static_cast<VBoxContainer*>(centre->add_child(UiKit::vbox(CREDIT_SPACING))));
    // Without the picture the credit is still shown, with its text alone.
    if (auto logo = GameData::instance().art("ui", "splash_logo.png")) {
        auto* pic = passive(col->add<TextureRect>(logo));
        pic->set_name("Logo");
        pic->set_ignore_texture_size(true);
        pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        pic->set_texture_filter(TextureFilter::LINEAR);
        pic->set_custom_minimum_size(LOGO_MIN);
    }
    auto* by = static_cast<Label*>(col->add_child(UiKit::label("Criado por:", 10, UiKit::MUTED)));
    by->set_horizontal_alignment(HAlign::CENTER);
    auto* author = static_cast<Label*>(
        col->add_child(UiKit::label(std::string(AUTHOR), AUTHOR_SIZE, UiKit::GOLD)));
    author->set_name("Author");
    // A name is never translated.
    author->set_auto_translate(false);
    author->set_horizontal_alignment(HAlign::CENTER);
}

void OpeningNotes::_leave_credit() {
    // Cleared before the next step is chosen, so neither the timer nor another press can come
    // through here again.
    _credit = false;
    if (Vfs::instance().user_exists(SEEN_PATH)) {
        _finish();
    } else {
        _show_notice();
    }
}

void OpeningNotes::_show_notice() {
    Control* centre = _show("Notice");
    auto* panel = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    const float logical_w = static_cast<float>(ScreenFit::instance().logical().x);
    // The width is capped at 520 and otherwise leaves 32 free in total: a logical width of 640
    // gives 520, and 480 gives 448. It is worked out once, when the notice is built. The height of
    // 0 leaves that side to the content.
    panel->set_custom_minimum_size({std::min(NOTICE_MAX_W, logical_w - NOTICE_SIDE), 0});
    auto* col = static_cast<VBoxContainer*>(panel->add_child(UiKit::vbox(NOTICE_SPACING)));
    col->add_child(UiKit::label("Um recado do desenvolvedor", 12, UiKit::GOLD));
    auto* text =
        static_cast<Label*>(col->add_child(UiKit::wrapped(std::string(NOTICE), 9, UiKit::TEXT)));
    text->set_name("NoticeText");
    auto* go_on = static_cast<Button*>(col->add_child(UiKit::button("Continuar", BUTTON_MIN_W)));
    go_on->set_name("Continuar");
    go_on->set_h_size_flags(SIZE_SHRINK_CENTER);
    go_on->pressed.connect(this, [this] { _read_notice(); });
}

void OpeningNotes::_read_notice() {
    // When the flag cannot be written the notice simply comes again at the next start.
    Vfs::instance().write_user(SEEN_PATH, "1");
    _finish();
}

void OpeningNotes::_finish() {
    // A second press on the button before the owner frees this node must not emit again.
    if (_finished) return;
    _finished = true;
    finished.emit();
}

Control* OpeningNotes::_show(const char* name) {
    // There is no fade out: the old content is queued for deletion while the new one starts
    // transparent and fades in over 0.35 s.
    if (_content) _content->queue_free();
    auto* centre = passive(add<CenterContainer>());
    centre->set_name(name);
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    centre->set_modulate(Color(1, 1, 1, 0));
    auto fade = Tween::create(centre);
    fade->tween_method<Color>([centre](Color c) { centre->set_modulate(c); }, Color(1, 1, 1, 0),
                              Color(1, 1, 1, 1), FADE_SECONDS);
    _content = centre;
    return centre;
}
