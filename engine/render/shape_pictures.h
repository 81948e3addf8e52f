#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/render/draw_command.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

// Items made of a few filled shapes (the drawn bodies of a crowd), turned once per look and
// scale into one picture: a body then costs the driver one quad instead of a fan of triangles
// per shape. The picture is rasterised as the driver rasterises (a pixel is covered when its
// centre lies inside the shape, no smoothing) and blended in drawing order, so drawn on whole
// physical pixels it is the same picture. Main thread only.
class ShapePictures {
  public:
    // Pictures kept at most; past it, those not drawn lately are let go.
    static constexpr size_t MAX_PICTURES = 2048;
    // Frames a picture outlives its last use once the cache is over its bound.
    static constexpr uint64_t IDLE_FRAMES = 300;
    // Most commands, and largest side in physical pixels, of an item drawn as one picture.
    static constexpr size_t MAX_COMMANDS = 16;
    static constexpr int MAX_SIDE = 256;

    struct Picture {
        std::shared_ptr<Texture> texture;
        // Top-left of the picture from the item's origin, physical pixels.
        Vec2i origin;
    };

    static ShapePictures& shared();

    // Whether the commands can be one picture: filled rectangles and ellipses of plain colour.
    static bool suitable(const std::vector<DrawCommand>& commands);
    // The picture of the commands at `scale` physical pixels per item unit (made on first
    // use); nullptr when they are not suitable or too big.
    const Picture* get(const std::vector<DrawCommand>& commands, Vec2 scale);
    // The pixels of the commands at a scale, and the top-left from the item's origin (tests).
    static Image rasterise(const std::vector<DrawCommand>& commands, Vec2 scale, Vec2i& origin);

    // Counts a frame and lets go of idle pictures when the cache is over its bound.
    void next_frame();
    size_t size() const { return _pictures.size(); }
    void clear() { _pictures.clear(); }

  private:
    struct Entry {
        std::string key;
        Picture picture;
        uint64_t used = 0;
    };
    std::unordered_map<uint64_t, std::unique_ptr<Entry>> _pictures;
    std::string _key;
    uint64_t _frame = 0;
};
