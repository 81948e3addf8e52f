/*
 * Turns markup into styled spans, breaks these into lines of placed pieces, and draws them. _parse
 * rebuilds the spans when the text, the translation or the image function changes. The lines are
 * made on demand: drawing, the minimum size and lines() all call _layout first, which returns at
 * once while _laid is set and the wrap width is the same. Pieces refer to spans by index, so code
 * that changes the spans must clear _laid.
 */
#include "engine/ui/rich_text_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "engine/render/utf8.h"

namespace {
// Tags nest at most this deep; deeper ones are shown as text.
constexpr size_t MAX_DEPTH = 32;
// Characters shown at most; a longer text (from outside) is cut.
constexpr size_t MAX_CHARS = 16384;
// The largest side an inline picture is given.
constexpr float MAX_IMAGE_SIDE = 1024.0f;

// Looked up on first use and kept for the life of the program, a null result included. The path is
// the default one with "-Bold" put before the ending, as "a.ttf" becomes "a-Bold.ttf".
std::shared_ptr<Font> default_bold() {
    static std::shared_ptr<Font> bold = [] {
        std::string path = Font::DEFAULT_PATH;
        const auto dot = path.rfind(".ttf");
        if (dot == std::string::npos) return std::shared_ptr<Font>();
        path.insert(dot, "-Bold");
        return Font::load(path);
    }();
    return bold;
}
}  // namespace

RichTextView::RichTextView() {
    set_mouse_filter(MouseFilter::IGNORE);
}

RichTextView::RichTextView(std::string markup) : RichTextView() {
    set_text(std::move(markup));
}

void RichTextView::set_text(std::string markup) {
    if (markup == _markup && !_spans.empty()) return;
    _markup = std::move(markup);
    _parse();
}

// The spans hold translated text, so a new language needs a new parse and not just a new layout.
void RichTextView::_translation_changed() {
    _parse();
}

void RichTextView::set_autowrap(bool on) {
    _wrap = on;
    _laid = false;
    update_minimum_size();
    queue_redraw();
}

// Pictures are looked up while parsing and kept in the spans, so a new function only takes effect
// through a new parse.
void RichTextView::set_image_lookup(ImageLookup fn) {
    _images = std::move(fn);
    _parse();
}

std::string RichTextView::escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '[') {
            out += "[lb]";
        } else if (c == ']') {
            out += "[rb]";
        } else {
            out += c;
        }
    }
    return out;
}

// Scans the text once, gathering plain characters in run and styling them with cur. Each opening
// tag saves the style before it on the stack, and its closing tag brings that style back.
// "a[b]c[/b]" gives a plain span "a" and a bold span "c".
void RichTextView::_parse() {
    _spans.clear();
    // The markup is translated as a whole, tags included. Cutting the decoded text counts
    // characters, not bytes, so no UTF-8 sequence is split.
    std::u32string t = Utf8::decode(tr(_markup));
    if (t.size() > MAX_CHARS) t.resize(MAX_CHARS);
    struct Style {
        bool bold = false;
        bool has_color = false;
        Color color;
        float size = 0;
    };
    std::vector<std::pair<std::u32string, Style>> stack;
    Style cur;
    std::u32string run;
    auto flush = [&] {
        if (run.empty()) return;
        Span s;
        s.text = std::move(run);
        s.bold = cur.bold;
        s.has_color = cur.has_color;
        s.color = cur.color;
        s.size = cur.size;
        _spans.push_back(std::move(s));
        run.clear();
    };
    // Where the next "[/img]" starts: 0 before the first search, npos once none is left, which
    // stays true because the scan only moves forward.
    size_t img_close = 0;
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] != U'[') {
            run.push_back(t[i++]);
            continue;
        }
        const size_t close = t.find(U']', i);
        if (close == std::u32string::npos) {
            run.append(t, i, std::u32string::npos);
            break;
        }
        const std::string tag = Utf8::encode(std::u32string_view(t).substr(i + 1, close - i - 1));
        const std::string name = tag.substr(0, tag.find('='));
        const std::string arg =
            tag.find('=') == std::string::npos ? "" : tag.substr(tag.find('=') + 1);
        bool used = true;
        if (tag == "lb") {
            run.push_back(U'[');
        } else if (tag == "rb") {
            run.push_back(U']');
        } else if (!tag.empty() && tag[0] == '/') {
            // Only the innermost open tag can be closed, and by its own name: in
            // "[b][size=12]x[/b]" the "[/b]" is shown as text, because "size" is on top of the
            // stack.
            const std::u32string want = Utf8::decode(tag.substr(1));
            if (!stack.empty() && stack.back().first == want) {
                flush();
                cur = stack.back().second;
                stack.pop_back();
            } else {
                used = false;
            }
        } else if ((name == "b" || name == "color" || name == "size" || name == "font_size") &&
                   stack.size() < MAX_DEPTH) {
            Style next = cur;
            if (name == "b") {
                next.bold = true;
            } else if (name == "color") {
                next.has_color = true;
                next.color = Color::from_hex(arg, cur.has_color ? cur.color : Color(1, 1, 1, 1));
            } else {
                float v = 0;
                auto r = std::from_chars(arg.data(), arg.data() + arg.size(), v);
                // from_chars also reads "inf" and "nan", hence the finite check. Characters after
                // the number are ignored, so "12px" gives 12, while "abc" or "0" leaves the tag to
                // be shown as text.
                if (r.ec != std::errc() || !std::isfinite(v) || v <= 0) {
                    used = false;
                } else {
                    next.size = std::min(v, 128.0f);
                }
            }
            if (used) {
                // The gathered text must leave with the old style before cur changes, since flush
                // stamps it with cur.
                flush();
                stack.emplace_back(Utf8::decode(name), cur);
                cur = next;
            }
        } else if (name == "img") {
            // The next closing tag is looked for once and kept, so that many unclosed tags
            // cost one pass over the text.
            if (img_close != std::u32string::npos && img_close < close + 1)
                img_close = t.find(U"[/img]", close + 1);
            const size_t end = img_close;
            if (end == std::u32string::npos) {
                used = false;
            } else {
                flush();
                const std::string img =
                    Utf8::encode(std::u32string_view(t).substr(close + 1, end - close - 1));
                Span s;
                s.image = _images ? _images(img) : nullptr;
                Vec2 sz = s.image ? s.image->size() : Vec2{};
                const auto x = arg.find('x');
                if (x != std::string::npos) {
                    float w = 0, h = 0;
                    std::from_chars(arg.data(), arg.data() + x, w);
                    std::from_chars(arg.data() + x + 1, arg.data() + arg.size(), h);
                    // Unless both sides are in range, the picture keeps its own size.
                    if (w > 0 && h > 0 && w <= MAX_IMAGE_SIDE && h <= MAX_IMAGE_SIDE) sz = {w, h};
                } else if (!arg.empty()) {
                    // A height alone keeps the picture's own proportions.
                    float h = 0;
                    const auto r = std::from_chars(arg.data(), arg.data() + arg.size(), h);
                    const bool whole = r.ec == std::errc() && r.ptr == arg.data() + arg.size();
                    // The check on sz.y prevents a division by zero and also covers a name with no
                    // picture, whose size is zero. A 64x32 picture at height 18 becomes 36 wide; a
                    // 4000x100 one at height 100 would be 4000 wide and is held to 1024x25.6.
                    if (whole && h > 0 && h <= MAX_IMAGE_SIDE && sz.y > 0) {
                        float w = sz.x * h / sz.y;
                        // A very wide picture is held to the largest side, still in proportion.
                        if (w > MAX_IMAGE_SIDE) {
                            h *= MAX_IMAGE_SIDE / w;
                            w = MAX_IMAGE_SIDE;
                        }
                        sz = {w, h};
                    }
                }
                s.image_size = sz;
                // A name with no picture adds neither a span nor text, though the tag counts as
                // used.
                if (s.image) _spans.push_back(std::move(s));
                // 6 is the length of "[/img]"; the name between the tags is skipped with it.
                i = end + 6;
                continue;
            }
        } else {
            used = false;
        }
        if (!used) {
            run.append(t, i, close - i + 1);
        }
        i = close + 1;
    }
    // Tags still open at the end need no closing: the last run takes the style in force.
    flush();
    _laid = false;
    update_minimum_size();
    queue_redraw();
}

std::string RichTextView::plain_text() const {
    std::u32string out;
    for (const Span& s : _spans)
        out += s.text;
    return Utf8::encode(out);
}

// A "bold_font" that is just the normal face does not count as bold. When no bold face is found
// the normal one is returned, and draw recognises it by comparing with theme_font() and draws the
// text a second time, slightly to the right.
std::shared_ptr<Font> RichTextView::_font_for(const Span& s) const {
    if (s.bold) {
        if (auto b = theme_font("bold_font"); b && b != theme_font()) return b;
        if (auto b = default_bold()) return b;
    }
    return theme_font();
}

float RichTextView::_size_for(const Span& s) const {
    return s.size > 0 ? s.size : theme_font_size();
}

void RichTextView::_layout() const {
    // A width of 0 turns wrapping off in all the tests below. That holds with autowrap off, and
    // also while the control has no width yet.
    const float width = _wrap ? size().x : 0.0f;
    if (_laid && width == _laid_width) return;
    _laid = true;
    _laid_width = width;
    _lines.assign(1, Line{});
    _widest = 0;
    auto new_line = [&] { _lines.emplace_back(); };
    for (size_t si = 0; si < _spans.size(); ++si) {
        const Span& s = _spans[si];
        if (s.image) {
            Line& l = _lines.back();
            if (width > 0 && l.w + s.image_size.x > width && !l.pieces.empty()) new_line();
            // The last line is fetched again because new_line may have moved the vector's storage,
            // leaving l dangling.
            Line& m = _lines.back();
            m.pieces.push_back({si, {}, m.w, s.image_size.x, s.image_size.y});
            m.w += s.image_size.x;
            m.h = std::max(m.h, s.image_size.y);
            continue;
        }
        const auto font = _font_for(s);
        if (!font) continue;
        const float fs = _size_for(s);
        const float lh = font->line_height(fs);
        // Words with the blank that follows them; line breaks end a line.
        size_t i = 0;
        while (i < s.text.size()) {
            if (s.text[i] == U'\n') {
                // The break gives its line at least the height of its own span's font, so an empty
                // line in large text is as tall as that text.
                _lines.back().h = std::max(_lines.back().h, lh);
                new_line();
                ++i;
                continue;
            }
            // At a blank the first loop stops at once and the second takes the blanks, so each
            // turn moves on by at least one character.
            size_t j = i;
            while (j < s.text.size() && s.text[j] != U' ' && s.text[j] != U'\n')
                ++j;
            while (j < s.text.size() && s.text[j] == U' ')
                ++j;
            std::u32string word = s.text.substr(i, j - i);
            float w = font->string_width(word, fs);
            Line* l = &_lines.back();
            // With a width of 100 and 60 used, a word of 38 with a blank of 5 comes to 103 but
            // stays, as 98 fits. The blank is still counted in the line's width, so the next word
            // starts a new line.
            if (width > 0 && l->w + w > width && !l->pieces.empty()) {
                std::u32string trimmed = word;
                while (!trimmed.empty() && trimmed.back() == U' ')
                    trimmed.pop_back();
                // A word that fits once its trailing blank is dropped stays on the line.
                if (l->w + font->string_width(trimmed, fs) > width) {
                    new_line();
                    l = &_lines.back();
                }
            }
            // A word longer than a whole line is split where it stops fitting.
            while (width > 0 && l->pieces.empty() && w > width && word.size() > 1) {
                // At least one character is taken even when it is wider than the line; otherwise
                // the loop would never end.
                size_t n = 1;
                while (n < word.size() && font->string_width(word.substr(0, n + 1), fs) <= width)
                    ++n;
                std::u32string head = word.substr(0, n);
                const float hw = font->string_width(head, fs);
                l->pieces.push_back({si, head, l->w, hw, lh});
                l->w += hw;
                l->h = std::max(l->h, lh);
                new_line();
                l = &_lines.back();
                word.erase(0, n);
                w = font->string_width(word, fs);
            }
            l->pieces.push_back({si, word, l->w, w, lh});
            l->w += w;
            l->h = std::max(l->h, lh);
            i = j;
        }
    }
    _height = 0;
    for (Line& l : _lines) {
        // A line that got no height, as with empty text or after a final line break, is given that
        // of the normal font.
        if (l.h == 0) {
            const auto f = theme_font();
            l.h = f ? f->line_height(theme_font_size()) : 0.0f;
        }
        _height += l.h;
        _widest = std::max(_widest, l.w);
    }
}

std::vector<std::string> RichTextView::lines() const {
    _layout();
    std::vector<std::string> out;
    for (const Line& l : _lines) {
        std::u32string s;
        for (const Piece& p : l.pieces)
            s += p.text;
        // Words carry the blanks that follow them, so a wrapped line can end in some.
        while (!s.empty() && s.back() == U' ')
            s.pop_back();
        out.push_back(Utf8::encode(s));
    }
    return out;
}

Vec2 RichTextView::_minimum_size() const {
    _layout();
    // A wrapped text asks for no width, and its height is the one for the width it has now.
    return {_wrap ? 0.0f : std::ceil(_widest), std::ceil(_height)};
}

// The height of wrapped text depends on the width, which is only settled here. A new minimum size
// is asked for when the height differs from the last layout or there was no valid one; otherwise
// the size reported before still stands.
void RichTextView::_layout_children() {
    Control::_layout_children();
    if (!_wrap) return;
    const float before = _height;
    const bool had = _laid;
    _layout();
    if (!had || _height != before) update_minimum_size();
    queue_redraw();
}

void RichTextView::draw() {
    _layout();
    const Color base = theme_color("default_color");
    float y = 0;
    for (const Line& l : _lines) {
        for (const Piece& p : l.pieces) {
            const Span& s = _spans[p.span];
            if (s.image) {
                draw_texture_rect(s.image, Rect2(p.x, y + l.h - p.h, p.w, p.h));
                continue;
            }
            const auto font = _font_for(s);
            if (!font) continue;
            TextStyle ts;
            ts.size = _size_for(s);
            ts.color = s.has_color ? s.color : base;
            // Bottoms of pieces of different sizes line up.
            const Vec2 at{p.x, y + l.h - p.h};
            const std::string text = Utf8::encode(p.text);
            draw_string(font, at, text, ts);
            if (s.bold && font == theme_font()) draw_string(font, at + Vec2{0.6f, 0}, text, ts);
        }
        y += l.h;
    }
}
