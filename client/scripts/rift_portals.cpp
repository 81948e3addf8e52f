/*
 * Keeps a map of animated portal views in step with the server's records. apply() compares the
 * keys of a record with the views held, adds the new ones, starts closing the unlisted ones and
 * then rewrites the exits of the shared zone map. process() runs the clock of each view, moves it
 * from opening to loop, and drops it once it has closed. The exits change at once, so a closing
 * portal can still be seen when it no longer leads anywhere.
 */
#include "client/scripts/rift_portals.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "client/core/game_data.h"
#include "client/scripts/sound.h"
#include "engine/core/clock.h"
#include "engine/render/material.h"
#include "engine/scene/sprite.h"

namespace {

// Cells from the server are kept within this range so that pixel positions stay sane.
constexpr int64_t CELL_LIMIT = 1 << 20;

// At the limit a cell times 32 px is 33554432, which still fits an int with room to spare.
int cell_of(int64_t v) {
    return int(std::clamp<int64_t>(v, -CELL_LIMIT, CELL_LIMIT));
}

// Frames are square and lie side by side, so a strip of 384 x 64 has 6. The result is at least 1,
// which lets process() use it as a divisor.
int frames_of(const Texture& strip) {
    return strip.height() > 0 ? std::max(1, strip.width() / strip.height()) : 1;
}

std::shared_ptr<Texture> strip(const std::string& color, std::string_view stage) {
    return GameData::instance().art("fx", "rift_" + color + "_" + std::string(stage) + ".png");
}

}  // namespace

std::unique_ptr<RiftPortals> RiftPortals::create(std::shared_ptr<ZoneMap> map) {
    return std::make_unique<RiftPortals>(std::move(map));
}

RiftPortals::RiftPortals(std::shared_ptr<ZoneMap> map)
    : Node2D("RiftPortals"), _map(std::move(map)), _unshaded(Material::create_unshaded()) {}

std::string RiftPortals::key_of(const RiftPortal& portal) {
    return portal.rift() + ":" + portal.kind() + ":" + std::to_string(cell_of(portal.x())) + ":" +
           std::to_string(cell_of(portal.y()));
}

std::string RiftPortals::state_of(const std::string& key) const {
    auto it = _views.find(key);
    if (it == _views.end()) return "";
    switch (it->second.state) {
        case State::OPENING:
            return "opening";
        case State::LOOP:
            return "loop";
        case State::CLOSING:
            return "closing";
    }
    return "";
}

const Sprite* RiftPortals::sprite_of(const std::string& key) const {
    auto it = _views.find(key);
    return it == _views.end() ? nullptr : it->second.sprite;
}

void RiftPortals::apply(const RiftRecord& record) {
    const double now = double(record.now(Clock::wall_ms()));
    const Json& list = record.portals();
    // The same count goes to _rewrite_exits(), so pictures and exits come from the same portals.
    const size_t count = std::min(list.size(), MAX_PORTALS);
    std::set<std::string> listed;
    for (size_t i = 0; i < count; ++i) {
        const RiftPortal portal(list[i]);
        const std::string key = key_of(portal);
        listed.insert(key);
        if (_views.contains(key)) continue;
        // An entry opened 1000 ms ago plays its opening; one opened 2000 ms ago goes straight to
        // the loop, as does an exit portal of any age.
        _add(key, portal, portal.entry() && now - double(portal.opens_at()) < double(FRESH_MS));
    }
    for (auto it = _views.begin(); it != _views.end();) {
        // _close() runs only for views the record no longer lists. When it returns false the
        // sprite is already on its way out, so the view holding its pointer must go too.
        if (!listed.contains(it->first) && !_close(it->second)) {
            it = _views.erase(it);
        } else {
            ++it;
        }
    }
    _rewrite_exits(record, count);
}

void RiftPortals::_add(const std::string& key, const RiftPortal& portal, bool fresh) {
    const std::string color = portal.color();
    View view;
    view.opening = strip(color, "abrindo");
    view.loop = strip(color, "aberto");
    if (!view.loop) return;  // a later record tries again
    view.sprite = add<Sprite>();
    view.sprite->set_name("Rift_" + key);
    view.sprite->set_texture_filter(TextureFilter::NEAREST);
    view.sprite->set_material(_unshaded);
    // The anchor is the middle of the cell, 4 px above its lower edge: cell (2, 3) gives (80,
    // 124).
    view.sprite->set_position(Vec2(float(cell_of(portal.x()) * TILE + TILE / 2),
                                   float(cell_of(portal.y()) * TILE + TILE - 4)));
    view.state = State::LOOP;
    if (fresh && view.opening) {
        view.state = State::OPENING;
        Sound::play("teleport", view.sprite->position());
    }
    _show_frame(view, 0);
    _views[key] = std::move(view);
}

bool RiftPortals::_close(View& view) {
    // Closing plays the opening strip backwards, so without that strip there is nothing to show.
    if (!view.opening) {
        view.sprite->queue_free();
        return false;
    }
    view.state = State::CLOSING;
    view.time = 0.0;
    Sound::play("teleport", view.sprite->position(), -6.0);
    return true;
}

void RiftPortals::_show_frame(View& view, int n) {
    const auto& strip = view.state == State::LOOP ? view.loop : view.opening;
    if (!strip) return;
    Sprite& s = *view.sprite;
    if (s.texture() != strip) {
        s.set_texture(strip);
        s.set_frames(frames_of(*strip));
        // Lifts the picture so that BASE_PAD pixels of it hang below the anchor: at a height of 64
        // the offset is -(32 - 10) = -22.
        s.set_offset(Vec2(0, -(float(strip->height()) / 2.0f - float(BASE_PAD))));
    }
    s.set_frame(std::clamp(n, 0, s.hframes() - 1));
}

void RiftPortals::process(double delta) {
    for (auto it = _views.begin(); it != _views.end();) {
        View& v = it->second;
        v.time += delta;
        // A looping view's time keeps growing, so the number is capped before it becomes an int,
        // which could not hold a larger value.
        const auto f = int(std::min(std::floor(v.time * FPS), 1e9));
        bool gone = false;
        switch (v.state) {
            case State::OPENING: {
                const int n = frames_of(*v.opening);
                if (f >= n) {
                    v.state = State::LOOP;
                    v.time = 0.0;
                    _show_frame(v, 0);
                } else {
                    _show_frame(v, f);
                }
                break;
            }
            case State::CLOSING: {
                const int n = frames_of(*v.opening);
                if (f >= n) {
                    v.sprite->queue_free();
                    gone = true;
                } else {
                    // With 6 frames, f = 0 shows frame 5 and f = 5 shows frame 0.
                    _show_frame(v, n - 1 - f);
                }
                break;
            }
            case State::LOOP:
                _show_frame(v, f % frames_of(*v.loop));
                break;
        }
        it = gone ? _views.erase(it) : std::next(it);
    }
}

void RiftPortals::_rewrite_exits(const RiftRecord& record, size_t count) {
    std::vector<ZoneMap::Portal> exits;
    // Dropping the exits marked as rift removes those of the previous record, while the zone's own
    // exits are kept.
    for (const ZoneMap::Portal& p : _map->portals)
        if (!p.rift) exits.push_back(p);
    const Json& list = record.portals();
    for (size_t i = 0; i < count; ++i) {
        const RiftPortal portal(list[i]);
        ZoneMap::Portal exit;
        // Three cells wide and one high, centred on the portal: a portal in column 10 takes
        // columns 9 to 11.
        exit.rect = Rect2i{cell_of(portal.x()) - 1, cell_of(portal.y()), 3, 1};
        exit.target_zone = portal.entry() ? portal.rift() : std::string(ZONE_EXIT);
        exit.rift = true;
        exits.push_back(std::move(exit));
    }
    _map->portals = std::move(exits);
    _map->invalidate_paths();
}
