/*
 * Opens the bag panel under a parent chosen by layout and ties its signals to the world's quick
 * slots. Opening records the panel with a watch on its lifetime, then on a phone moves the
 * joystick and refreshes the camera. The panel's closed signal undoes this: it clears the records
 * first, so that whatever runs next already finds the bag closed. Other code learns the state
 * through the watches, not through the raw pointer alone.
 */
#include "client/scenes/world/world_bag.h"

#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/scenes/world/bag_panel.h"
#include "client/scenes/world/quick_slots.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/touch_joystick.h"
#include "engine/core/tween.h"
#include "engine/ui/control.h"
#include "engine/ui/input_event.h"
#include "engine/ui/ui_root.h"

WorldBag::WorldBag(World& world) : Node("WorldBag"), _w(world) {
    // The bag redraws its quick slots whenever the world shows them anew.
    _w.quick_slots().refresh_quick.connect(this, [this] {
        if (BagPanel* bag = panel()) bag->refresh_quick();
    });
    // Escape that no control took (the search field keeps its own) puts the bag away.
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) {
        if (e.is_key_press(Key::ESCAPE) && is_open()) close();
    });
}

// The raw pointer is handed out only while the watch holds, so a panel freed without its closed
// signal reads as null instead of dangling.
BagPanel* WorldBag::panel() const {
    return _bag_life.expired() ? nullptr : _bag;
}

void WorldBag::close() {
    if (BagPanel* bag = panel()) bag->_on_close();
}

// The width comes from the anchors. Both side offsets shift by the same amount, so the holder
// keeps its size while it moves: on a HUD 400 wide they run from -200 to 0.
Control* WorldBag::slide_holder(Control* hud) {
    auto* holder = hud->add<Control>("BagSlide");
    holder->set_clip_contents(true);
    holder->set_mouse_filter(Control::MouseFilter::IGNORE);
    holder->set_anchors(0, 0, PHONE_SLIDE_W, 1);
    holder->set_offsets(0, 0, 0, 0);
    const float w = hud->size().x * PHONE_SLIDE_W;
    auto shift = [holder](float x) {
        holder->set_offset(Side::LEFT, x);
        holder->set_offset(Side::RIGHT, x);
    };
    // Put outside the left edge at once, before the tween takes its first step.
    shift(-w);
    Tween::create(holder)
        ->tween_method<float>(shift, -w, 0.0f, PHONE_SLIDE_S)
        .set_ease(Ease::CUBIC_OUT);
    return holder;
}

// On a HUD 400 wide the joystick's left edge goes from 6 to 206 and its gap below from 6 to 80.
void WorldBag::_joystick_beside_bag(bool beside) {
    if (beside == _joy_beside) return;
    WorldHud* hud = _w.hud();
    TouchJoystick* joy = hud ? hud->joystick() : nullptr;
    if (!joy || !_w._hud) return;
    // Recorded only once there is a joystick to move; set earlier, a call without one would make
    // the next call return as already done.
    _joy_beside = beside;
    const float left = JOY_MARGIN + (beside ? _w._hud->size().x * PHONE_SLIDE_W : 0.0f);
    const float bottom = JOY_MARGIN + (beside ? JOY_LIFT_BAG : 0.0f);
    joy->set_anchors(0, 1, 0, 1);
    joy->set_offsets(left, -bottom - TouchJoystick::SIZE, left + TouchJoystick::SIZE, -bottom);
}

// Returns the bag already open, if there is one, and null when the HUD is absent or the panel
// cannot be made.
BagPanel* WorldBag::open() {
    if (BagPanel* open = panel()) return open;
    WorldHud* hud = _w.hud();
    if (!hud || !_w._hud) return nullptr;
    const ScreenFit& fit = ScreenFit::instance();
    Control* parent = _w._hud;
    Control* holder = nullptr;
    std::string side;
    // The wide layout is tested before the phone, so a phone in a wide layout docks over the game
    // area and gets no holder.
    if (hud->wide()) {
        parent = hud->game_area();
        side = "game";
    } else if (fit.is_phone()) {
        holder = parent = slide_holder(_w._hud);
        side = "game";
    }
    BagPanel* bag = BagPanel::open(parent, _w.quick_slots().items(), side);
    if (!bag) return nullptr;
    _bag = bag;
    _bag_life = bag->lifetime().watch();

    QuickSlots& quick = _w.quick_slots();
    bag->shortcut_requested.connect(this, [&quick](std::string id) { quick.assign(id); });
    bag->quick_changed.connect(this, [&quick](int n, std::string id) { quick.set(n, id); });
    auto holder_life = holder ? holder->lifetime().watch() : std::weak_ptr<void>();
    bag->closed.connect(this, [this, holder, holder_life] {
        _bag = nullptr;
        _bag_life.reset();
        // The holder was made for this one opening and goes with the bag; its own watch guards
        // against it having been freed first.
        if (holder && !holder_life.expired()) holder->queue_free();
        _holder_life.reset();
        _joystick_beside_bag(false);
        // Comes after the bag and holder records are cleared, so the camera is worked out for a
        // closed bag.
        if (WorldHud* h = _w.hud()) h->refresh_camera();
        // The tile may offer its action again, and the HUD's item views catch up with what
        // changed meanwhile.
        if (_w._me) _w._on_tile_changed();
        start(Net::instance().fetch_inventory());
    });
    // On a phone the joystick moves out from under the bag, to its right and a little up.
    if (holder) {
        _holder_life = holder_life;
        _joystick_beside_bag(true);
        hud->refresh_camera();
    }
    return bag;
}
