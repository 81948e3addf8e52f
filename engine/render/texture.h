#pragma once
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/core/rect2.h"
#include "engine/core/rect2i.h"
#include "engine/render/texture_page.h"

// A picture ready for drawing: a rectangle on a texture page. Small pictures share atlas pages
// (so that they batch together); large ones get a page of their own. Created on the main thread;
// shared by every item that draws it.
class Texture {
  public:
    // Pictures up to this side are packed into shared atlas pages.
    static constexpr int PACK_LIMIT = 512;

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads a picture (packed when small); nullptr for an empty picture.
    static std::shared_ptr<Texture> create(const Image& image);
    // Loads a PNG or JPEG file; nullptr when it is missing or unreadable.
    static std::shared_ptr<Texture> load(const std::string& path);

    int width() const { return _rect.w; }
    int height() const { return _rect.h; }
    Vec2 size() const { return {static_cast<float>(_rect.w), static_cast<float>(_rect.h)}; }
    TexturePage* page() const { return _page.get(); }
    const std::shared_ptr<TexturePage>& page_ptr() const { return _page; }
    // Rectangle on the page, in page pixels.
    Rect2i page_rect() const { return _rect; }
    // Normalised page coordinates of a point given in this texture's pixels.
    Vec2 uv(Vec2 texel) const {
        return {(_rect.x + texel.x) / _page->width(), (_rect.y + texel.y) / _page->height()};
    }

    Texture(std::shared_ptr<TexturePage> page, Rect2i rect);

  private:
    std::shared_ptr<TexturePage> _page;
    Rect2i _rect;
};
