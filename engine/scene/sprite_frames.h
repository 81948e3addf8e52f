#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/render/texture.h"

// Named animations of frames (a texture region each) with their speed and looping, shared by
// the animated sprites that show them.
class SpriteFrames {
  public:
    struct Frame {
        std::shared_ptr<Texture> texture;
        Rect2 region;
    };
    struct Animation {
        std::vector<Frame> frames;
        float fps = 5.0f;
        bool loop = true;
    };

    // Adds an empty animation (or keeps the one of that name).
    Animation& add_animation(const std::string& name);
    bool has_animation(const std::string& name) const { return _animations.count(name) != 0; }
    void remove_animation(const std::string& name) { _animations.erase(name); }
    // The animation, or nullptr.
    const Animation* animation(const std::string& name) const;
    // Names in alphabetical order.
    std::vector<std::string> animation_names() const;
    void set_fps(const std::string& name, float fps);
    void set_loop(const std::string& name, bool loop);
    // Appends a frame (region empty = the whole texture).
    void add_frame(const std::string& name, std::shared_ptr<Texture> texture, Rect2 region = {});
    int frame_count(const std::string& name) const;

    // Cuts a horizontal strip into frames of frame_width (0 = the strip's height, square
    // frames) and adds them as an animation; columns left over at the right are not used.
    void add_strip(const std::string& name, const std::shared_ptr<Texture>& strip,
                   int frame_width = 0, float fps = 5.0f, bool loop = true);
    // Frames a strip of that size holds: the whole number of frame widths that fit, at least 1.
    static int strip_frame_count(int width, int height, int frame_width = 0);

  private:
    std::map<std::string, Animation> _animations;
};
