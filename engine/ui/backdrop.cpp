/*
 * Fills its parent and accepts every pointer event it receives, releases and motion included, but
 * signals only presses and wheel turns.
 */
#include "engine/ui/backdrop.h"

Backdrop::Backdrop(Color c) : ColorRect(c) {
    set_name("Backdrop");
    set_mouse_filter(MouseFilter::STOP);
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
}

void Backdrop::_gui_input(InputEvent& e) {
    if (!e.is_pointer()) return;
    accept_event();
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed) clicked.emit(e.button);
    if (e.kind == InputEvent::Kind::MOUSE_WHEEL) wheeled.emit();
}
