/*
 * Keeps animations in a map by name. The setters and add_frame() create a missing entry, while
 * animation() and frame_count() only look one up. add_strip() fills a whole entry from one
 * texture, with strip_frame_count() giving the number of cells.
 */
#include "engine/scene/sprite_frames.h"

#include <algorithm>

// The reference stays valid while other names are added or removed, as map entries do not move.
SpriteFrames::Animation& SpriteFrames::add_animation(const std::string& name) {
    return _animations[name];
}

const SpriteFrames::Animation* SpriteFrames::animation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteFrames::animation_names() const {
    std::vector<std::string> names;
    for (const auto& [name, a] : _animations)
        names.push_back(name);
    return names;
}

void SpriteFrames::set_fps(const std::string& name, float fps) {
    _animations[name].fps = std::max(0.0f, fps);
}

void SpriteFrames::set_loop(const std::string& name, bool loop) {
    _animations[name].loop = loop;
}

void SpriteFrames::add_frame(const std::string& name, std::shared_ptr<Texture> texture,
                             Rect2 region) {
    // The size has to be read here, before the texture is moved into the frame.
    if (texture && !region.has_area()) region = Rect2({0, 0}, texture->size());
    _animations[name].frames.push_back({std::move(texture), region});
}

int SpriteFrames::frame_count(const std::string& name) const {
    const Animation* a = animation(name);
    return a ? static_cast<int>(a->frames.size()) : 0;
}

int SpriteFrames::strip_frame_count(int width, int height, int frame_width) {
    int fw = frame_width > 0 ? frame_width : height;
    if (fw <= 0 || width <= 0) return 1;
    // A strip 100 wide with frames of 32 holds 3 and leaves 4 columns; one 20 wide still counts as
    // 1.
    return std::max(1, width / fw);
}

void SpriteFrames::add_strip(const std::string& name, const std::shared_ptr<Texture>& strip,
                             int frame_width, float fps, bool loop) {
    Animation& a = add_animation(name);
    // An existing animation of this name loses its old frames, even when the strip is null.
    a.frames.clear();
    a.fps = std::max(0.0f, fps);
    a.loop = loop;
    if (!strip) return;
    int w = strip->width(), h = strip->height();
    int fw = frame_width > 0 ? frame_width : h;
    int n = strip_frame_count(w, h, fw);
    // A strip narrower than one frame shows what it has as its single frame.
    float cell = static_cast<float>(std::min(fw, w));
    for (int i = 0; i < n; ++i) {
        a.frames.push_back(
            {strip, Rect2(static_cast<float>(i) * cell, 0, cell, static_cast<float>(h))});
    }
}
