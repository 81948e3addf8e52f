/*
 * Turns pictures into drawable page regions: create tries the shared atlas first and falls back to
 * a page of its own, and a Texture counts as one live region on its page from construction to
 * destruction.
 */
#include "engine/render/texture.h"

#include "engine/render/texture_atlas.h"

Texture::Texture(std::shared_ptr<TexturePage> page, Rect2i rect)
    : _page(std::move(page)), _rect(rect) {
    _page->retain();
}

// Balances the retain of the constructor; without it a shared page could never empty.
Texture::~Texture() {
    _page->release();
}

std::shared_ptr<Texture> Texture::create(const Image& image) {
    if (image.empty()) return nullptr;
    if (image.width() <= PACK_LIMIT && image.height() <= PACK_LIMIT) {
        if (auto spot = TextureAtlas::shared().pack(image)) {
            return std::make_shared<Texture>(spot->first, spot->second);
        }
    }
    auto page = std::make_shared<TexturePage>(image.width(), image.height(), false);
    page->set_whole(image);
    return std::make_shared<Texture>(page, Rect2i{0, 0, image.width(), image.height()});
}

std::shared_ptr<Texture> Texture::load(const std::string& path) {
    return create(Image::load(path));
}
