#include "client/scenes/world/wiki_text.h"

#include "client/core/text_case.h"

namespace {
constexpr std::string_view IMG_CLOSE = "[/img]";
}  // namespace

std::string WikiText::plain(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    // Where the next picture's closing tag lies, looked for once so that many unclosed
    // picture tags cost one pass.
    size_t img_end = 0;
    size_t i = 0;
    while (i < markup.size()) {
        const size_t open = markup.find('[', i);
        if (open == std::string_view::npos) {
            out.append(markup.substr(i));
            break;
        }
        out.append(markup.substr(i, open - i));
        const size_t close = markup.find(']', open + 1);
        if (close == std::string_view::npos) {
            out.append(markup.substr(open));
            break;
        }
        i = close + 1;
        const std::string_view tag = markup.substr(open + 1, close - open - 1);
        // A picture's name is no text a reader sees.
        if (tag == "img" || tag.starts_with("img=")) {
            if (img_end != std::string_view::npos && img_end < i)
                img_end = markup.find(IMG_CLOSE, i);
            if (img_end != std::string_view::npos) i = img_end + IMG_CLOSE.size();
        }
    }
    return out;
}

std::string WikiText::query(std::string_view typed) {
    return TextCase::lower(TextCase::trim(typed));
}

bool WikiText::found_in(std::string_view markup, std::string_view query) {
    if (query.empty()) return true;
    return TextCase::lower(plain(markup)).find(query) != std::string::npos;
}
