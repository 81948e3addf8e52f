#include "client/core/lang.h"
#include "client/scenes/world/gadget.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/story_radio.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_guidance.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/control.h"

namespace {
// Below the zone title, the event banner and the connection line of the HUD's header.
constexpr float GADGET_TOP = 88.0f;
}  // namespace

void World::_build_story_radio() {
    _story_radio = add<StoryRadio>();
    _story_radio->me_tile = [this] { return _me ? _me->tile : StoryRadio::NO_TILE; };
    Control* area = _hud_view ? _hud_view->game_area() : nullptr;
    if (!area) return;
    _story_gadget = area->add<Gadget>();
    _story_gadget->set_anchors_preset(Control::Preset::CENTER_TOP);
    _story_gadget->set_position({-Gadget::WIDTH / 2, GADGET_TOP});
    _story_gadget->set_visible(false);
    _story_radio->set_gadget(_story_gadget);
}

void World::_post_story_hint() {
    // The story box shows the hint as its second line while it applies; the notice feed only
    // carries it on a screen without the box.
    const std::string hint = StoryRadio::hint_text();
    if (hint == _story_hint) return;
    _story_hint = hint;
    if (_guidance) {
        _guidance->show_box();
    } else if (!hint.empty()) {
        _on_system(true, hint);
    }
}
