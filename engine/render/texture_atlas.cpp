/*
 * Keeps a growing list of shared pages and places a picture on the first one that accepts it,
 * adding a page when none does.
 */
#include "engine/render/texture_atlas.h"

TextureAtlas& TextureAtlas::shared() {
    static TextureAtlas atlas;
    return atlas;
}

std::optional<std::pair<std::shared_ptr<TexturePage>, Rect2i>> TextureAtlas::pack(
    const Image& image) {
    // The 2 pixels are the border that TexturePage::pack adds, so the largest side accepted is
    // 2046.
    if (image.width() + 2 > PAGE_SIZE || image.height() + 2 > PAGE_SIZE) return std::nullopt;
    for (auto& page : _pages) {
        if (auto r = page->pack(image)) return std::make_pair(page, *r);
    }
    _pages.push_back(std::make_shared<TexturePage>(PAGE_SIZE, PAGE_SIZE, true));
    if (auto r = _pages.back()->pack(image)) return std::make_pair(_pages.back(), *r);
    return std::nullopt;
}

const std::shared_ptr<TexturePage>& TextureAtlas::white_page() {
    if (_pages.empty()) _pages.push_back(std::make_shared<TexturePage>(PAGE_SIZE, PAGE_SIZE, true));
    return _pages.front();
}
