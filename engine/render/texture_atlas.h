#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/texture_page.h"

// The pool of shared atlas pages that small textures and glyphs are packed into. One pool for
// the run, used on the main thread.
class TextureAtlas {
  public:
    static constexpr int PAGE_SIZE = 2048;

    // The pool.
    static TextureAtlas& shared();

    // Packs a picture on the first page with room (a new page when none has), returning the page
    // and the inner rectangle; nothing when the picture is too big for a page.
    std::optional<std::pair<std::shared_ptr<TexturePage>, Rect2i>> pack(const Image& image);
    // The page that untextured shapes use (the first shared page).
    const std::shared_ptr<TexturePage>& white_page();
    size_t page_count() const { return _pages.size(); }

  private:
    std::vector<std::shared_ptr<TexturePage>> _pages;
};
