/*
 * Puts fading stains on the floor and limits how many exist. spawn() makes room in a shared list,
 * adds the node and records it with a lifetime token. ready() fixes the seed and starts the tween
 * that ends the stain, and draw() rebuilds the same shape from that seed each time.
 */
#include "client/scripts/fx_stain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/tween.h"

std::deque<std::pair<std::weak_ptr<void>, FxStain*>>& FxStain::_live() {
    static std::deque<std::pair<std::weak_ptr<void>, FxStain*>> live;
    return live;
}

void FxStain::_prune() {
    auto& live = _live();
    std::erase_if(live, [](const auto& entry) {
        // The token is tested first because the raw pointer dangles once the node is gone; the
        // short circuit then keeps it from being read.
        return entry.first.expired() || entry.second->is_queued_for_deletion();
    });
}

size_t FxStain::live_count() {
    _prune();
    return _live().size();
}

FxStain* FxStain::spawn(Node* ground, Vec2 point, float radius, Color color, bool glow) {
    if (!ground) return nullptr;
    auto& live = _live();
    // Dead entries are cleared before any stain is evicted, so 200 entries of which 50 are gone
    // cost no live stain its place.
    if (live.size() >= MAX_STAINS) {
        _prune();
        while (live.size() >= MAX_STAINS) {
            live.front().second->queue_free();
            live.pop_front();
        }
    }
    auto* stain = ground->add<FxStain>();
    stain->radius = std::isnan(radius) ? 2.0f : std::clamp(radius, 0.0f, 64.0f);
    stain->color = color;
    stain->glow = glow;
    stain->set_z_index(Z);
    stain->set_position(point);
    live.emplace_back(stain->lifetime().watch(), stain);
    return stain;
}

void FxStain::ready() {
    _seed = Random::shared().next_u64();
    queue_redraw();
    auto tw = Tween::create(this);
    tw->interval(LIFE);
    tw->tween_method<float>(
        [this](float a) {
            Color m = modulate();
            m.a = a;
            set_modulate(m);
        },
        1.0f, 0.0f, FADE);
    tw->callback([this] { queue_free(); });
}

void FxStain::draw() {
    Random rng(_seed);
    auto rand = [&rng](double a, double b) { return static_cast<float>(rng.range(a, b)); };
    // Radius 2 gives 2 blobs and 64 gives 33; radius 0 still gives one, which the minimum below
    // holds at 0.8 px.
    const int blobs = 1 + static_cast<int>(radius / 2.0f);
    const Color halo = color.lightened(0.4f).with_alpha(0.2f);
    const Color body = color.with_alpha(0.85f);
    for (int n = 0; n < blobs; ++n) {
        const Vec2 at(rand(-1.0, 1.0) * 0.6f * radius, rand(-1.0, 1.0) * 0.3f * radius);
        const float r = n == 0 ? 0.7f * radius : rand(0.45, 0.8) * radius;
        // Blobs lie flat on the ground: squashed to 0.55 of their height.
        if (glow) draw_ellipse(at, Vec2(r + 1.5f, (r + 1.5f) * 0.55f), halo);
        const float rr = std::max(0.8f, r);
        draw_ellipse(at, Vec2(rr, rr * 0.55f), body);
    }
}
