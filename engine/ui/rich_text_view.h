#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/control.h"

class Font;
class Texture;

// A read-only text with simple markup, wrapped at words to its width: [b]bold[/b],
// [color=#rrggbb]colour[/color] (the "#" may be left out), [size=12]size[/size] or
// [font_size=12]size[/font_size], [img]name[/img], [img=16x16]name[/img] or [img=18]name[/img]
// (that high, its width in proportion) for an inline picture looked up through the image
// function, and [lb] / [rb] for literal brackets. Unknown or unbalanced tags are shown as
// written. The bold face is the theme's "bold_font" (else the default bold face, else the
// normal face drawn twice).
class RichTextView : public Control {
  public:
    using ImageLookup = std::function<std::shared_ptr<Texture>(const std::string&)>;

    RichTextView();
    explicit RichTextView(std::string markup);

    void set_text(std::string markup);
    const std::string& text() const { return _markup; }
    void set_autowrap(bool on);
    // How [img] names become pictures.
    void set_image_lookup(ImageLookup fn);
    // The text without markup (what a reader sees).
    std::string plain_text() const;
    // Markup that shows the text exactly as written (brackets escaped).
    static std::string escape(std::string_view text);
    // Laid-out lines, for tests: the plain text of each.
    std::vector<std::string> lines() const;

    ThemeKinds theme_kinds() const override { return {{"RichTextView"}, 1}; }
    std::string text_for_search() const override { return plain_text(); }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;
    void _layout_children() override;
    void _translation_changed() override;
    void _theme_changed() override { _laid = false; }

  public:
    // One styled piece of the parsed text.
    struct Span {
        std::u32string text;
        bool bold = false;
        bool has_color = false;
        Color color;
        float size = 0;
        std::shared_ptr<Texture> image;
        Vec2 image_size;
    };
    // The parsed spans of the current text.
    const std::vector<Span>& spans() const { return _spans; }

  private:
    struct Piece {
        size_t span = 0;
        std::u32string text;
        float x = 0, w = 0, h = 0;
    };
    struct Line {
        std::vector<Piece> pieces;
        float w = 0, h = 0, ascent = 0;
    };
    void _parse();
    void _layout() const;
    std::shared_ptr<Font> _font_for(const Span& s) const;
    float _size_for(const Span& s) const;

    std::string _markup;
    std::vector<Span> _spans;
    bool _wrap = true;
    ImageLookup _images;
    mutable std::vector<Line> _lines;
    mutable bool _laid = false;
    mutable float _laid_width = -1;
    mutable float _height = 0;
    mutable float _widest = 0;
};
