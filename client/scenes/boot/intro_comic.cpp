/*
 * Plays a short comic read from a data file as a single coroutine. On entering the tree, the
 * script text is parsed into pages, and `_play` then builds one panel at a time, waits, fades the
 * page out and finishes on a logo card. The coroutine shares two flags with the input side:
 * `_hurry`, which cuts short the wait in progress, and `_ended`, which makes it leave at its next
 * check. Waits are measured on a clock that `process` advances. Both the button and the normal
 * finish go through `_end`, which emits `finished` a single time.
 */
#include "client/scenes/boot/intro_comic.h"

#include <algorithm>
#include <cmath>

#include "client/core/lang.h"
#include "client/scripts/sound.h"
#include "engine/core/scheduler.h"
#include "engine/core/tween.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"

namespace {

// Ids from the data file reach a file path only in this plain form.
bool plain_id(std::string_view id) {
    // Slashes and dots fail the test below, so an id such as "../x" cannot step out of the art
    // folder. A refused id is not an error: the panel falls back to its gradient.
    if (id.empty() || id.size() > 128) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// Gives nullptr alike for a file that is missing, empty or undecodable, so callers need one test
// to choose their fallback.
std::shared_ptr<Texture> load_picture(std::string_view path) {
    auto bytes = Vfs::instance().read_data(path);
    if (!bytes || bytes->empty()) return nullptr;
    Image img = Image::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    return img.empty() ? nullptr : Texture::create(img);
}

double hold_seconds(const Json& rec, std::string_view key, double def) {
    const double v = jnum(rec, key, def);
    // Tested before the clamp, since NaN would pass through it and an infinite value would become
    // the longest hold. With the limit of 60, -1 gives 0, 90 gives 60, and infinity gives the
    // default.
    if (!std::isfinite(v)) return def;
    return std::clamp(v, 0.0, IntroComic::MAX_HOLD_S);
}

Color transparent_white() {
    return Color(1, 1, 1, 0);
}

// A control that lets the pointer through to the comic, so a press anywhere hurries it.
template <class T, class... A>
T* add_passive(Node* parent, A&&... args) {
    T* c = parent->add<T>(std::forward<A>(args)...);
    c->set_mouse_filter(Control::MouseFilter::IGNORE);
    return c;
}

}  // namespace

IntroComic::IntroComic() : Control("IntroComic") {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_mouse_filter(MouseFilter::STOP);
    add_passive<ColorRect>(this, BG)->set_anchors_and_offsets_preset(Preset::FULL_RECT);

    _skip = add<Button>(Lang::instance().t("Pular") + "  \u203a");
    _skip->set_name("Pular");
    // The text is already translated and has the arrow joined to it, so it is no longer a key to
    // look up.
    _skip->set_auto_translate(false);
    _skip->set_custom_minimum_size({70, 0});
    _skip->set_anchors(1, 0, 1, 0);
    _skip->set_offsets(-78, 4, -4, 4);
    _skip->set_grow(Grow::BEGIN, Grow::END);
    _skip->set_modulate(Color(1, 1, 1, 0.85f));
    _skip->pressed.connect(this, [this] { _end(); });
}

bool IntroComic::seen() {
    return Vfs::instance().user_exists(SEEN_PATH);
}

void IntroComic::mark_seen() {
    Vfs::instance().write_user(SEEN_PATH, "1");
}

const IntroComic::Layout& IntroComic::layout_named(std::string_view name) {
    for (const Layout& l : LAYOUTS)
        if (l.name == name) return l;
    // The fallback goes by position, so "top" has to stay first in the table.
    return LAYOUTS[0];
}

IntroComic::Script IntroComic::read_script(std::string_view text) {
    Script s;
    const Json doc = JsonIo::parse_object(text).value_or(Json::object());
    // The field's own initial value serves as the default, so a missing key leaves 3.2 and 1.6
    // seconds in force.
    s.panel_seconds = hold_seconds(doc, "panel_seconds", s.panel_seconds);
    s.page_pause = hold_seconds(doc, "page_pause", s.page_pause);
    for (const Json& p : jarr(doc, "pages")) {
        PageData page;
        // The address stays valid because the layouts live in a static table, not in the parsed
        // document.
        page.layout = &layout_named(jstr(p, "layout", "top"));
        for (const Json& q : jarr(p, "panels")) {
            // Panels past the layout's three rectangles are dropped here; `_play` relies on this
            // when it indexes the layout by panel number.
            if (page.panels.size() == page.layout->panels.size()) break;
            // The grey is given twice: as text for a missing tint, and as a colour for a tint that
            // does not parse.
            page.panels.push_back(
                {jstr(q, "art"),
                 Color::from_hex(jstr(q, "tint", "4a4a4a"), Color::from_rgba8(0x4a, 0x4a, 0x4a)),
                 jstr(q, "text")});
        }
        s.pages.push_back(std::move(page));
    }
    return s;
}

Image IntroComic::placeholder(Color tint) {
    constexpr int SIZE = 64;
    const Vec2 centre{SIZE * 0.5f, SIZE * 0.35f};
    // The far point lies outside the image, so the darkest shade is not reached. The centre is
    // (32, 22.4) and the reach about 61.5; the bottom right pixel is about 51.8 away, which is 84%
    // of the way to the outer colour.
    const Vec2 far{SIZE * 1.1f, SIZE * 1.1f};
    const float reach = std::hypot(far.x - centre.x, far.y - centre.y);
    const Color outer = tint.darkened(0.75f);
    Image img(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const float d = std::hypot(x + 0.5f - centre.x, y + 0.5f - centre.y);
            Color c = tint.lerp(outer, std::min(1.0f, d / reach));
            c.a = 1.0f;
            img.set_pixel(x, y, c);
        }
    }
    return img;
}

void IntroComic::ready() {
    Sound::music("menu");
    const auto text = Vfs::instance().read_data(DATA);
    // A missing data file becomes empty text, hence a script without pages, and the comic goes
    // straight to the closing card.
    start(_play(read_script(text ? *text : std::string())));
}

void IntroComic::process(double delta) {
    _clock_s += delta;
}

void IntroComic::_gui_input(InputEvent& event) {
    // A press anywhere but on "Pular" (which takes its own) only ends the wait that runs.
    if (event.kind == InputEvent::Kind::MOUSE_BUTTON && event.pressed) {
        // Outside a wait the flag has no effect, because the next `_wait` clears it before looking
        // at it.
        _hurry = true;
        accept_event();
    } else if (event.is_pointer()) {
        accept_event();
    }
}

Task<void> IntroComic::_wait(double seconds) {
    _hurry = false;
    const double from = _clock_s;
    // The conditions are tested before the first suspension, so a wait of 0 seconds, or one begun
    // after the end, returns without spending a frame.
    while (!_hurry && !_ended && _clock_s - from < seconds)
        co_await next_frame();
}

Control* IntroComic::_new_page(float margin) {
    // The old page is only queued for deletion, while `_page` moves on to the new one at once.
    if (_page) _page->queue_free();
    _page = add_passive<Control>(this, "Page");
    _page->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    _page->set_offsets(margin, margin, -margin, -margin);
    // Pages lie beneath "Pular".
    move_child(_page, _skip->index_in_parent());
    return _page;
}

void IntroComic::_build_panel(Control* page, const Fractions& f, const PanelData& data,
                              double panel_seconds, int number) {
    auto* frame = add_passive<ColorRect>(page, BORDER);
    frame->set_name("Panel" + std::to_string(number));
    // Fractions of the page: anchors carry them, offsets carry the gutter.
    frame->set_anchors(f[0], f[1], f[2], f[3]);
    // Sides on the page's edge stay put and inner sides move in by 3. The second panel of "top",
    // {0, 0.56, 0.5, 1}, gets offsets 0, 3, -3, 0; its right neighbour starts at +3, which makes
    // the gap of 6. The exact comparisons work because the table writes outer edges as plain 0 and
    // 1.
    frame->set_offsets(f[0] != 0.0f ? GUTTER : 0.0f, f[1] != 0.0f ? GUTTER : 0.0f,
                       f[2] != 1.0f ? -GUTTER : 0.0f, f[3] != 1.0f ? -GUTTER : 0.0f);
    // Matches the first value of the fade below, so the panel cannot flash at full opacity before
    // the tween's first step.
    frame->set_modulate(transparent_white());

    auto* view = add_passive<Control>(frame, "View");
    view->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    view->set_offsets(2, 2, -2, -2);
    // The picture starts at 1.12 times its size, 6% over on each side, and would cover the frame's
    // border without clipping.
    view->set_clip_contents(true);

    std::shared_ptr<Texture> tex;
    if (plain_id(data.art)) tex = load_picture(std::string(ART_DIR) + data.art + ".png");
    if (!tex) tex = Texture::create(placeholder(data.tint));
    auto* picture = add_passive<TextureRect>(view, tex);
    picture->set_name("Picture");
    picture->set_ignore_texture_size(true);
    picture->set_stretch(TextureRect::Stretch::KEEP_ASPECT_COVERED);
    picture->set_texture_filter(TextureFilter::LINEAR);
    picture->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    picture->set_scale({ZOOM_FROM, ZOOM_FROM});
    // The size is not settled until layout runs, so the pivot is set again on each resize; this
    // keeps the zoom centred.
    picture->resized.connect(picture,
                             [picture] { picture->set_pivot_offset(picture->size() * 0.5f); });

    auto* box = add_passive<PanelContainer>(view);
    box->set_name("Caption");
    auto style = std::make_shared<StyleBoxFlat>(CAPTION_BG, CAPTION_TEXT, 1.0f, 0.0f);
    style->set_content_margin(Side::LEFT, 5);
    style->set_content_margin(Side::RIGHT, 5);
    style->set_content_margin(Side::TOP, 3);
    style->set_content_margin(Side::BOTTOM, 3);
    box->add_theme_stylebox_override("panel", style);
    box->set_anchors(0, 1, 1, 1);
    // Anchored to the bottom edge and growing upwards, so a caption that wraps to more lines rises
    // over the picture.
    box->set_offsets(5, -5, -5, -5);
    box->set_grow(Grow::BOTH, Grow::BEGIN);
    box->set_visible(!data.text.empty());
    auto* caption = add_passive<Label>(box, Lang::instance().t(data.text));
    caption->set_auto_translate(false);
    caption->set_autowrap(true);
    caption->set_color(CAPTION_TEXT);
    caption->set_outline(0, CAPTION_TEXT);
    caption->set_shadow(Color(0, 0, 0, 0), {0, 0});
    caption->set_visible_ratio(0.0f);

    // The three movements start together; the zoom outlasts the panel's hold.
    auto fade = Tween::create(frame);
    fade->tween_method<Color>([frame](Color c) { frame->set_modulate(c); }, transparent_white(),
                              Color(1, 1, 1, 1), FRAME_FADE_S);
    // At the default hold of 3.2 s, 45% is 1.44, cut to 1.4; with the delay the text is complete
    // at 1.7 s. A hold of 2 s types it in 0.9 s. The zoom, at 2.5 holds, runs for 8 s by default.
    auto type = Tween::create(caption);
    type->tween_method<float>([caption](float v) { caption->set_visible_ratio(v); }, 0.0f, 1.0f,
                              std::min(CAPTION_MAX_S, panel_seconds * 0.45))
        .set_delay(CAPTION_DELAY_S);
    auto zoom = Tween::create(picture);
    zoom->tween_method<Vec2>([picture](Vec2 s) { picture->set_scale(s); },
                             Vec2{ZOOM_FROM, ZOOM_FROM}, Vec2{1, 1}, panel_seconds * 2.5)
        .set_ease(Ease::SINE_OUT);
}

// The script is taken by value so that the coroutine owns it: the page and panel references below
// must outlive every suspension. With default timings a page of three panels lasts 3 x 3.2 + 1.6 +
// 0.5 = 11.7 s.
Task<void> IntroComic::_play(Script script) {
    for (const PageData& page_data : script.pages) {
        Control* page = _new_page(MARGIN);
        int number = 0;
        for (const PanelData& panel : page_data.panels) {
            _build_panel(page, page_data.layout->panels[static_cast<size_t>(number)], panel,
                         script.panel_seconds, number + 1);
            ++number;
            co_await _wait(script.panel_seconds);
            // "Pular" can end the comic while this coroutine is suspended, so the flag is checked
            // after each await before anything more is built.
            if (_ended) co_return;
        }
        co_await _wait(script.page_pause);
        if (_ended) co_return;
        // Fades run their full length: a press now is forgotten by the next wait.
        auto fade = Tween::create(page);
        fade->tween_method<Color>([page](Color c) { page->set_modulate(c); }, Color(1, 1, 1, 1),
                                  transparent_white(), PAGE_FADE_S);
        co_await *fade;
        if (_ended) co_return;
    }

    Control* card = _new_page(0.0f);
    card->set_name("Card");
    if (auto logo = load_picture(SPLASH)) {
        auto* pic = add_passive<TextureRect>(card, logo);
        pic->set_name("Logo");
        pic->set_ignore_texture_size(true);
        pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        pic->set_texture_filter(TextureFilter::LINEAR);
        pic->set_anchors_and_offsets_preset(Preset::FULL_RECT);
        pic->set_offsets(120, 70, -120, -70);
    }
    card->set_modulate(transparent_white());
    auto show = Tween::create(card);
    show->tween_method<Color>([card](Color c) { card->set_modulate(c); }, transparent_white(),
                              Color(1, 1, 1, 1), CARD_FADE_S);
    co_await *show;
    if (_ended) co_return;
    // No check is needed after this wait: if the button ended it, the second call to `_end`
    // returns at its guard.
    co_await _wait(CARD_HOLD_S);
    _end();
}

void IntroComic::_end() {
    if (_ended) return;
    // Set before the signal goes out, so a handler that leads back here cannot emit twice.
    _ended = true;
    mark_seen();
    finished.emit();
}
