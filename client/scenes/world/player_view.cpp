/*
 * Builds a player's figure, name and marks from a record and moves them between tiles. The tile
 * changes at once while a tween carries the position, so during a glide the two differ, and
 * attacks, shots and gathering aim from the position. Name, craft ring and skull take their height
 * from the sprite's base offset, so the figure must exist first. Effects go through ActorFx hooks
 * that are tested before each call, so an unset hook only drops its effect.
 */
#include "client/scenes/world/player_view.h"

#include <algorithm>
#include <cmath>

#include "client/core/game_data.h"
#include "client/core/records/player_entry.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/character_sprite.h"
#include "client/scripts/craft_ring.h"
#include "client/scripts/soft_shadow.h"
#include "client/ui/ui_kit.h"
#include "engine/scene/sprite.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

namespace {

constexpr float LABEL_W = 120.0f;
constexpr float LABEL_SIZE = 8.0f;
constexpr int LABEL_OUTLINE_SIZE = 3;
constexpr Vec2 SKULL_SIZE{12.0f, 15.0f};

Vec2 centre_of(Vec2i t) {
    return Vec2(static_cast<float>(t.x * PlayerView::TILE + PlayerView::TILE / 2),
                static_cast<float>(t.y * PlayerView::TILE + PlayerView::TILE / 2));
}

// Widened before subtracting, because the difference of two ints may not fit an int.
int64_t dist2(Vec2i a, Vec2i b) {
    const int64_t dx = static_cast<int64_t>(b.x) - a.x;
    const int64_t dy = static_cast<int64_t>(b.y) - a.y;
    return dx * dx + dy * dy;
}

// A whole-number tile coordinate from a record value, kept inside what pixel sums can hold.
int tile_coord(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000));
}

// NaN, infinities and negative durations become 0, so a bad duration never reaches the sprite or
// the tween.
double finite_secs(double s) {
    return std::isfinite(s) && s > 0.0 ? s : 0.0;
}

// A skull drawn with plain shapes, for a missing skull icon.
void draw_plain_skull(CanvasItem& item) {
    const Color bone(0.92f, 0.9f, 0.86f, 1.0f);
    const Color dark = PlayerView::LABEL_OUTLINE;
    item.draw_circle({6.0f, 6.0f}, 5.0f, bone);
    item.draw_rect(Rect2(3.5f, 9.0f, 5.0f, 4.0f), bone);
    item.draw_circle({4.2f, 6.0f}, 1.4f, dark);
    item.draw_circle({7.8f, 6.0f}, 1.4f, dark);
}

}  // namespace

std::unique_ptr<PlayerView> PlayerView::create(const Json& info, bool is_me) {
    const PlayerEntry e(info);
    auto v = std::make_unique<PlayerView>();
    v->_is_me = is_me;
    v->set_name("Player_" + e.session_id());
    v->appearance = e.appearance();
    // The vocation is kept inside the stored look, because set_vocation and leave_corpse build new
    // figures from that look alone.
    v->appearance["vocation"] = e.vocation();

    auto figure = CharacterSprite::create(v->appearance);
    figure->face(e.d());
    figure->set_held(e.held());
    v->_sprite = static_cast<CharacterSprite*>(v->add_child(std::move(figure)));
    v->_shadow = SoftShadow::attach(v.get(), 18.0f, 13.0f);

    // Read once the figure is in place, since it is 0 without one. The offset counts twice in the
    // heights: at -4 the name's top is -30 + 2 * -4 = -38.
    const float o = v->_offset_y();
    auto label = std::make_unique<Label>(e.name());
    label->set_name("Name");
    label->set_auto_translate(false);
    label->set_font_size(LABEL_SIZE);
    label->set_color(is_me ? UiKit::GOLD : UiKit::TEXT);
    label->set_outline(LABEL_OUTLINE_SIZE, LABEL_OUTLINE);
    // Names stay as they are while a crowd walks: each is one quad instead of one per glyph.
    label->set_drawn_as_picture(true);
    label->set_horizontal_alignment(HAlign::CENTER);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    label->set_grow(Control::Grow::BOTH, Control::Grow::END);
    const float top = -30.0f + 2.0f * o;
    label->set_offsets(-LABEL_W / 2.0f, top, LABEL_W / 2.0f, top);
    v->_label = static_cast<Label*>(v->add_child(std::move(label)));

    v->set_skull(e.skull());
    v->snap_to(Vec2i{tile_coord(e.x()), tile_coord(e.y())});
    return v;
}

float PlayerView::_offset_y() const {
    return _sprite ? _sprite->base_offset().y : 0.0f;
}

bool PlayerView::is_gliding() const {
    return _move && _move->is_running();
}

// The pose is reset only for a new tile or a dead figure, so snapping to the tile already held
// does not cut off a running animation. The tween is killed before the position is set, or it
// would go on moving the node.
void PlayerView::snap_to(Vec2i t) {
    if (_sprite && (t != tile || _sprite->is_dead())) _sprite->reset_pose();
    tile = t;
    if (_move) _move->kill();
    _move.reset();
    set_position(centre_of(t));
}

// A call for the current tile is ignored, and a glide already heading there runs on. An empty
// direction is worked out from the larger axis, with ties going sideways: (1, 1) gives "e" and (1,
// -2) gives "n".
void PlayerView::walk_to(Vec2i t, double duration_sec, const std::string& dir) {
    if (t == tile) return;
    duration_sec = finite_secs(duration_sec);
    std::string d = dir;
    if (d.empty()) {
        const int64_t dx = static_cast<int64_t>(t.x) - tile.x;
        const int64_t dy = static_cast<int64_t>(t.y) - tile.y;
        if (std::llabs(dx) >= std::llabs(dy)) {
            d = dx > 0 ? "e" : "w";
        } else {
            d = dy > 0 ? "s" : "n";
        }
    }
    if (_sprite) _sprite->walk(d, duration_sec);
    // A squared distance of 2 is a diagonal neighbour, so the eight tiles around glide, while (2,
    // 0) gives 4 and jumps. The tile must still be the old one here, as snap_to compares against
    // it.
    if (dist2(tile, t) > 2) {
        snap_to(t);
        return;
    }
    tile = t;
    if (_move) _move->kill();
    _move = Tween::create(this);
    _move->tween_property(this, &Node2D::position, &Node2D::set_position, centre_of(t),
                          duration_sec);
}

// The sprite gets the aim relative to this node, while the slash gets points in the parent's
// space, both raised by 6 pixels.
void PlayerView::attack_towards(Vec2 target_pos, bool slash) {
    if (_sprite) _sprite->attack(target_pos - position());
    if (slash && ActorFx::slash) {
        ActorFx::slash(parent(), position() + Vec2(0.0f, -6.0f), target_pos + Vec2(0.0f, -6.0f),
                       _sprite ? _sprite->held() : std::string());
    }
}

// Returns the seconds the fire hook reports. The result is 0 when a tracer stands in, the hook is
// unset, or the value is not finite and positive.
double PlayerView::shoot_towards(Vec2 target_pos, Node* fx_parent, bool did_hit) {
    const std::string kind = ranged_kind();
    if (_sprite) _sprite->shoot(target_pos - position());
    const Vec2 from = position() + (_sprite ? _sprite->muzzle_position() : Vec2(0.0f, -4.0f));
    const Vec2 to = target_pos + Vec2(0.0f, -6.0f);
    const std::string held = _sprite ? _sprite->held() : std::string();
    const std::string projectile = ActorFx::kind_for_weapon ? ActorFx::kind_for_weapon(held) : "";
    if (projectile.empty()) {
        if (ActorFx::tracer) ActorFx::tracer(fx_parent, from, to, kind);
        return 0.0;
    }
    if (kind == "firearm") {
        std::string flash = "muzzle_flash.png";
        const std::string family = held_family();
        if (!family.empty()) {
            const std::string own = "muzzle_" + family + ".png";
            // A family's own flash is used only if its picture exists: family "x" looks for
            // "muzzle_x.png" and otherwise keeps the common one.
            if (GameData::instance().art_path("fx", own)) flash = own;
        }
        if (ActorFx::play) ActorFx::play(fx_parent, flash, from, 6, to - from, 1.0f);
        if (ActorFx::smoke) ActorFx::smoke(fx_parent, from, to - from);
        if (ActorFx::casing) ActorFx::casing(fx_parent, from, to - from);
    }
    if (!ActorFx::fire) return 0.0;
    const double secs = ActorFx::fire(fx_parent, from, to, projectile, did_hit);
    return std::isfinite(secs) && secs > 0.0 ? secs : 0.0;
}

void PlayerView::gather_at(Vec2 target_pos) {
    if (_sprite) _sprite->gather(target_pos - position());
}

void PlayerView::hit_react(Vec2 from_pos, bool crit) {
    // The effect is given the sprite and its position, while walking moves this node's position,
    // so a flinch does not disturb a glide.
    if (_sprite && ActorFx::flinch) ActorFx::flinch(*_sprite, from_pos, "position", crit);
}

void PlayerView::dodge(Vec2 from_pos) {
    if (_sprite && ActorFx::dodge) ActorFx::dodge(*_sprite, from_pos, "position");
}

void PlayerView::set_held(const std::string& item_id) {
    if (_sprite) _sprite->set_held(item_id);
}

std::string PlayerView::held_family() const {
    if (!_sprite || _sprite->held().empty()) return "";
    return jstr(GameData::instance().item(_sprite->held()), "family");
}

// Firearms are looked up first, so a family in both lists counts as a firearm. Empty hands, an
// item without a family and an unlisted family give "".
std::string PlayerView::ranged_kind() const {
    const std::string family = held_family();
    if (family.empty()) return "";
    const Json& families = jobj(GameData::instance().costumes, "ranged_families");
    for (const char* kind : {"firearm", "bow"}) {
        for (const Json& f : jarr(families, kind)) {
            if (f.is_string() && f.get<std::string>() == family) return kind;
        }
    }
    return "";
}

void PlayerView::set_crafting(bool on) {
    if (_sprite) _sprite->set_crafting(on);
}

// A negative time left removes the ring, while 0 keeps it on show. The ring is created on the
// first call that needs it and reused after that.
void PlayerView::show_craft(int64_t left_ms, int64_t total_ms) {
    if (left_ms < 0) {
        if (_ring) {
            // remove_child hands back ownership, so the ring is destroyed at the end of this block
            // and the pointer must be cleared with it.
            auto gone = remove_child(_ring);
            _ring = nullptr;
        }
        return;
    }
    if (!_ring) {
        _ring = add<CraftRing>();
        _ring->set_position(Vec2(0.0f, -39.0f + 2.0f * _offset_y()));
    }
    _ring->set_progress(left_ms, total_ms);
}

void PlayerView::set_skull(bool on) {
    if (!on) {
        if (_skull) {
            auto gone = remove_child(_skull);
            _skull = nullptr;
        }
        return;
    }
    if (_skull) return;
    auto icon = GameData::instance().art("ui/icons", "caveira.png");
    auto s = std::make_unique<TextureRect>(icon);
    s->set_name("Skull");
    s->set_texture_filter(TextureFilter::NEAREST);
    s->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    // Lets the icon be fitted into the 12 by 15 box whatever the size of its picture.
    s->set_ignore_texture_size(true);
    s->set_mouse_filter(Control::MouseFilter::IGNORE);
    const float top = -46.0f + 2.0f * _offset_y();
    s->set_offsets(-6.0f, top, -6.0f + SKULL_SIZE.x, top + SKULL_SIZE.y);
    if (!icon) s->set_draw_callback(draw_plain_skull);
    _skull = static_cast<TextureRect*>(add_child(std::move(s)));
}

// Builds a new figure from the changed look, then carries over the direction and the held item.
// Without a figure only the stored look changes.
void PlayerView::set_vocation(const std::string& vocation) {
    appearance["vocation"] = vocation;
    if (!_sprite) return;
    auto figure = CharacterSprite::create(appearance);
    figure->dir = _sprite->dir;
    figure->reset_pose();
    figure->set_held(_sprite->held());
    const int index = _sprite->index_in_parent();
    auto* fresh = static_cast<CharacterSprite*>(add_child(std::move(figure)));
    // The new figure is added last and moved to the old one's index, which keeps the drawing order
    // among the children. Removing the old figure afterwards leaves the new one in that place.
    move_child(fresh, index);
    auto old = remove_child(_sprite);
    _sprite = fresh;
}

// The corpse is a separate figure under the ground node, so it can outlast this view. Its position
// is copied unchanged, so the ground must share the coordinate space of this view's parent.
void PlayerView::leave_corpse(Node* ground) {
    if (!ground) return;
    auto figure = CharacterSprite::create(appearance);
    figure->dir = _sprite ? _sprite->dir : std::string("s");
    figure->set_name("PlayerCorpse");
    figure->set_position(position());
    auto* corpse = static_cast<CharacterSprite*>(ground->add_child(std::move(figure)));
    corpse->die();
    auto fade = Tween::create(corpse);
    // The steps run one after another: rest, fade to transparent, then free the corpse.
    fade->interval(CORPSE_REST_S);
    fade->tween_property(corpse, &CanvasItem::modulate, &CanvasItem::set_modulate,
                         Color(1, 1, 1, 0), CORPSE_FADE_S);
    fade->callback([corpse] { corpse->queue_free(); });
}
