#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/font.h"

// Lines of a text laid out for a width: word wrap (a word longer than the line is split),
// an ellipsis for text that does not fit, and a visible-characters ratio that reveals the text
// without moving its line breaks. Units are logical pixels.
class TextLayout {
  public:
    static constexpr char32_t ELLIPSIS = U'\u2026';

    struct Options {
        // Width available; 0 or less = unlimited.
        float width = 0.0f;
        // Break lines at blanks (and inside words that are too long).
        bool wrap = false;
        // Cut text that does not fit and end it with "…".
        bool ellipsis = false;
        // Most lines shown; 0 = all.
        int max_lines = 0;
        // Fraction of the characters shown, 0 to 1 (1 = all).
        float visible_ratio = 1.0f;
    };

    struct Line {
        // Characters shown on the line (after the visible ratio).
        std::u32string text;
        // Width of the whole line before the visible ratio cut it.
        float width = 0.0f;
    };

    TextLayout(const Font& font, float size, std::string_view text, const Options& options);

    const std::vector<Line>& lines() const { return _lines; }
    // Widest line.
    float width() const { return _width; }
    // All lines, line height each.
    float height() const { return _line_height * static_cast<float>(_lines.size()); }
    float line_height() const { return _line_height; }
    // Characters in the laid-out text (before the visible ratio), blanks at breaks excluded.
    size_t total_chars() const { return _total_chars; }
    // True when the ellipsis or the line limit left part of the text out.
    bool truncated() const { return _truncated; }

    // The text cut to fit the width, ending with "…" when it was cut.
    static std::string ellipsize(const Font& font, float size, std::string_view text, float width);

  private:
    static std::u32string _ellipsize(const Font& font, float size, std::u32string text,
                                     float width);

    std::vector<Line> _lines;
    float _width = 0.0f;
    float _line_height = 0.0f;
    size_t _total_chars = 0;
    bool _truncated = false;
};
