// The library's markup against hostile bytes: the search's plain text never grows, keeps no
// bracket pair, and the rich-text view parses the same text into bounded spans and pictures.
// fuzz-link: engine_ui
// fuzz-source: client/scenes/world/wiki_text.cpp client/core/text_case.cpp
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "client/scenes/world/wiki_text.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/ui/rich_text_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    const std::string plain = WikiText::plain(markup);
    if (plain.size() > markup.size()) std::abort();
    // What is left of a "[" is only what no "]" follows.
    const size_t open = plain.find('[');
    if (open != std::string::npos && plain.find(']', open) != std::string::npos) std::abort();
    WikiText::found_in(markup, WikiText::query(markup.substr(0, 8)));

    static const std::shared_ptr<Texture> wide = [] {
        Image img(6, 2);
        img.fill(Color(1, 1, 1, 1));
        return Texture::create(img);
    }();
    RichTextView view;
    view.set_image_lookup(
        [](const std::string& name) { return name.empty() || name.size() % 2 ? nullptr : wide; });
    view.set_text(std::string(markup));
    size_t chars = 0;
    for (const RichTextView::Span& s : view.spans()) {
        chars += s.text.size();
        if (s.image && (s.image_size.x > 1024 || s.image_size.y > 1024 || s.image_size.x < 0 ||
                        s.image_size.y < 0))
            std::abort();
    }
    if (chars > 16384) std::abort();
    return 0;
}
