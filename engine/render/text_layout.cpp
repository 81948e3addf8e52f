/*
 * Lays text out by measuring decoded code points with the font, so cuts never fall inside a UTF-8
 * sequence. The constructor runs in a fixed order: split at hard breaks, wrap, apply the line
 * limit, shorten lines that are still too wide, and finally hide characters by ratio. The ratio
 * comes last so that breaks, widths and the number of lines stay the same while text is being
 * revealed.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/render/utf8.h"

namespace {
bool is_blank(char32_t c) {
    return c == U' ' || c == U'\t';
}
}  // namespace

std::u32string TextLayout::_ellipsize(const Font& font, float size, std::u32string text,
                                      float width) {
    // A width of 0 or less means unlimited, so the text comes back whole.
    if (width <= 0.0f || font.string_width(text, size) <= width) return text;
    float dots = font.string_width(std::u32string_view(&ELLIPSIS, 1), size);
    // If the ellipsis alone is wider than the width, this empties the text and the ellipsis is
    // still returned.
    while (!text.empty() && font.string_width(text, size) + dots > width)
        text.pop_back();
    while (!text.empty() && is_blank(text.back()))
        text.pop_back();
    text.push_back(ELLIPSIS);
    return text;
}

std::string TextLayout::ellipsize(const Font& font, float size, std::string_view text,
                                  float width) {
    return Utf8::encode(_ellipsize(font, size, Utf8::decode(text), width));
}

TextLayout::TextLayout(const Font& font, float size, std::string_view text, const Options& o) {
    _line_height = font.line_height(size);
    std::u32string all = Utf8::decode(text);
    std::vector<std::u32string> raw;
    bool limit = o.width > 0.0f;

    // Paragraphs at hard breaks; each wrapped greedily.
    size_t start = 0;
    // The <= lets empty text, or text ending in a newline, produce a final empty line.
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        if (nl == std::u32string::npos) nl = all.size();
        std::u32string para = all.substr(start, nl - start);
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        if (!o.wrap || !limit) {
            raw.push_back(std::move(para));
        } else {
            std::u32string line;
            size_t i = 0;
            bool any = false;
            while (i < para.size()) {
                size_t j = i;
                while (j < para.size() && !is_blank(para[j]))
                    ++j;
                std::u32string word = para.substr(i, j - i);
                // Words are rejoined with one space, so runs of blanks and tabs collapse and
                // leading blanks vanish.
                std::u32string candidate = line.empty() ? word : line + U' ' + word;
                if (font.string_width(candidate, size) <= o.width) {
                    line = std::move(candidate);
                } else {
                    if (!line.empty()) {
                        raw.push_back(line);
                        any = true;
                        line.clear();
                    }
                    // A word wider than the line is split where it stops fitting.
                    while (font.string_width(word, size) > o.width && word.size() > 1) {
                        // Taking at least one character guarantees progress even when none fits.
                        // With 10-unit characters and a width of 35, an 8-character word gives
                        // pieces of 3 and 3, and the last 2 start the next line.
                        size_t n = 1;
                        while (n < word.size() &&
                               font.string_width(word.substr(0, n + 1), size) <= o.width)
                            ++n;
                        raw.push_back(word.substr(0, n));
                        any = true;
                        word.erase(0, n);
                    }
                    line = std::move(word);
                }
                i = j;
                while (i < para.size() && is_blank(para[i]))
                    ++i;
            }
            // A paragraph that is empty or all blanks still takes up one line.
            if (!line.empty() || !any) raw.push_back(std::move(line));
        }
        if (nl >= all.size()) break;
        start = nl + 1;
    }

    if (o.max_lines > 0 && raw.size() > static_cast<size_t>(o.max_lines)) {
        raw.resize(static_cast<size_t>(o.max_lines));
        _truncated = true;
        if (o.ellipsis) {
            // Mark the cut on the last line kept, even when that line itself fits.
            std::u32string& last = raw.back();
            float dots = font.string_width(std::u32string_view(&ELLIPSIS, 1), size);
            // Without a width limit nothing is dropped and the ellipsis is simply appended.
            while (!last.empty() && limit && font.string_width(last, size) + dots > o.width)
                last.pop_back();
            while (!last.empty() && is_blank(last.back()))
                last.pop_back();
            last.push_back(ELLIPSIS);
        }
    }
    if (o.ellipsis && limit) {
        for (auto& line : raw) {
            std::u32string cut = _ellipsize(font, size, line, o.width);
            if (cut != line) {
                _truncated = true;
                line = std::move(cut);
            }
        }
    }

    for (auto& r : raw)
        _total_chars += r.size();
    // A NaN or infinite ratio shows everything.
    float ratio = std::isfinite(o.visible_ratio) ? std::clamp(o.visible_ratio, 0.0f, 1.0f) : 1.0f;
    size_t visible =
        ratio >= 1.0f ? _total_chars
                      : static_cast<size_t>(std::floor(static_cast<double>(_total_chars) * ratio));
    for (auto& r : raw) {
        Line line;
        line.width = font.string_width(r, size);
        _width = std::max(_width, line.width);
        // The visible count is a budget spent line by line: lines of 4 and 6 characters at 0.5
        // show 4 and 1. Lines past the budget stay as empty entries, which keeps the height
        // constant.
        size_t n = std::min(visible, r.size());
        line.text = r.substr(0, n);
        visible -= n;
        _lines.push_back(std::move(line));
    }
}
