/*
 * Builds a paged reading dialog once, then refills the same widgets whenever the page changes.
 * Opening adds the dialog to its parent, copies the page records in, creates the card and shows
 * page 0. The two navigation buttons ask for the neighbouring page number, and the page change
 * clamps it, rewrites title, text, picture, icons and counter, and sets which button is usable.
 * When a picture is visible, a deferred step shrinks it if the card is too tall for the window.
 * Closing is guarded by a flag, tells listeners first and then queues the dialog for deletion.
 */
#include "client/ui/house_guide.h"

#include <algorithm>
#include <string>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "client/ui/fit_panel.h"
#include "client/ui/item_info.h"
#include "client/ui/ui_kit.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

// A file name of the guide folder: no folder parts, so a page cannot reach outside it.
bool plain_file(const std::string& name) {
    // An empty name is refused too, which is how a page without an "image" skips the file read.
    // The ".." test looks anywhere in the name, so "a..b.png" is refused as well.
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

HouseGuide* HouseGuide::open(Control* parent) {
    // The empty list makes _build fall back to the housing guide.
    return open_pages(parent, Json::array());
}

HouseGuide* HouseGuide::open_pages(Control* parent, Json pages) {
    if (!parent) return nullptr;
    auto* guide = parent->add<HouseGuide>();
    guide->set_name("HouseGuide");
    guide->_build(std::move(pages));
    return guide;
}

void HouseGuide::_build(Json pages) {
    // Anything but a non-empty array counts as no pages. The fallback looks at the list as given:
    // a list holding only non-objects does not trigger it and ends in the empty card below.
    if (!pages.is_array() || pages.empty())
        pages = jarr(jobj(GameData::instance().housing, "guide"), "pages");
    for (Json& p : pages) {
        // The limit counts accepted pages, so skipped entries that are not objects do not use it
        // up.
        if (_pages.size() >= MAX_PAGES) break;
        if (p.is_object()) _pages.push_back(std::move(p));
    }

    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    set_mouse_filter(MouseFilter::STOP);
    _card = UiKit::modal_card(this, MIN_WIDTH);

    auto* head = static_cast<HBoxContainer*>(_card->add_child(UiKit::hbox(6)));
    _title = static_cast<Label*>(head->add_child(UiKit::label("", 12, UiKit::GOLD)));
    _title->set_name("Title");
    _title->set_h_size_flags(SIZE_EXPAND_FILL);
    auto close = UiKit::close_button();
    close->set_name("Close");
    close->pressed.connect(this, [this] { _on_close(); });
    head->add_child(std::move(close));

    _picture = _card->add<TextureRect>();
    _picture->set_name("Picture");
    _picture->set_ignore_texture_size(true);
    _picture->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    _picture->set_custom_minimum_size(PICTURE);
    _picture->set_h_size_flags(SIZE_SHRINK_CENTER);
    _picture->set_visible(false);

    _icons = static_cast<HBoxContainer*>(_card->add_child(UiKit::hbox(4)));
    _icons->set_name("Icons");
    _icons->set_alignment(HBoxContainer::Alignment::CENTER);
    _icons->set_visible(false);

    _text = static_cast<Label*>(_card->add_child(UiKit::wrapped("", 9, UiKit::TEXT)));
    _text->set_name("Text");

    auto* nav = static_cast<HBoxContainer*>(_card->add_child(UiKit::hbox(6)));
    nav->set_alignment(HBoxContainer::Alignment::CENTER);
    _back = static_cast<Button*>(nav->add_child(UiKit::button("Voltar")));
    _back->set_name("Voltar");
    _counter = static_cast<Label*>(nav->add_child(UiKit::label("", 9, UiKit::MUTED)));
    _counter->set_name("Counter");
    _counter->set_auto_translate(false);
    _next = static_cast<Button*>(nav->add_child(UiKit::button("Avançar")));
    _next->set_name("Avançar");
    // The page number goes to int before the subtraction: from page 0 this gives -1, which
    // show_page clamps to 0, where an unsigned value would wrap round.
    _back->pressed.connect(this, [this] { show_page(static_cast<int>(_page) - 1); });
    _next->pressed.connect(this, [this] { show_page(static_cast<int>(_page) + 1); });
    UiKit::fade_in(this);

    if (_pages.empty()) {
        // Nothing to read: the card stays empty and only the close button acts.
        _back->set_visible(false);
        _next->set_visible(false);
        return;
    }
    // Comes last because show_page writes to all the widgets created above.
    show_page(0);
}

void HouseGuide::show_page(int n) {
    if (_pages.empty()) return;
    // With 5 pages, -1 becomes 0 and 5 becomes 4. The empty check above has to come first, since
    // the upper bound would otherwise be -1, below the lower one.
    _page = static_cast<size_t>(std::clamp(n, 0, static_cast<int>(_pages.size()) - 1));
    const Json& page = _pages[_page];
    _title->set_text(jstr(page, "title"));
    _text->set_text(jstr(page, "text"));

    // Stays null when the name is refused, the file is missing or empty, or the decoding yields no
    // image; the picture is then hidden and the rest of the page still shows.
    std::shared_ptr<Texture> pic;
    const std::string image = jstr(page, "image");
    if (plain_file(image)) {
        const std::string path = std::string(GUIDE_DIR) + image;
        if (auto bytes = Vfs::instance().read_data(path); bytes && !bytes->empty()) {
            const Image img =
                Image::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
            if (!img.empty()) pic = Texture::create(img);
        }
    }
    _picture->set_texture(pic);
    _picture->set_visible(pic != nullptr);

    // The row is reused by all pages, so the icons of the previous page are removed first.
    while (!_icons->children().empty())
        _icons->remove_child(_icons->children().back().get());
    // One count serves both loops: 20 items leave room for 4 named icons. It rises before the type
    // test, so an entry that is not a string uses up a place too.
    size_t shown = 0;
    for (const Json& id : jarr(page, "items")) {
        if (shown++ >= MAX_ICONS) break;
        if (!id.is_string()) continue;
        auto icon = GameData::instance().icon_rect(id.get<std::string>(), ICON);
        _icons->add_child(std::move(icon));
    }
    for (const Json& name : jarr(page, "icons")) {
        if (shown++ >= MAX_ICONS) break;
        if (!name.is_string()) continue;
        auto* icon = _icons->add<TextureRect>(UiKit::icon(name.get<std::string>()));
        icon->set_ignore_texture_size(true);
        icon->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        icon->set_texture_filter(TextureFilter::NEAREST);
        icon->set_custom_minimum_size({ICON, ICON});
        icon->set_mouse_filter(MouseFilter::IGNORE);
    }
    // Visibility follows the presence of the keys, not the number of icons built.
    _icons->set_visible(jhas(page, "items") || jhas(page, "icons"));

    // The page index starts at 0 and the reader's count at 1: index 0 of 5 pages reads "1/5".
    _counter->set_text(TextFormat::fill("%d/%d", static_cast<int64_t>(_page + 1),
                                        static_cast<int64_t>(_pages.size())));
    _back->set_disabled(_page == 0);
    _next->set_disabled(_page + 1 >= _pages.size());
    // Wrapped text knows its height only once it has a width, so the measuring is put off until
    // after this call.
    if (_picture->is_visible()) call_deferred([this] { _fit_picture(); });
}

void HouseGuide::_fit_picture() {
    // Tested again because another page, without a picture, may have been shown since the call was
    // deferred.
    if (!_picture->is_visible()) return;
    // Back to full height before measuring, so that the excess is counted from PICTURE and not
    // from an earlier, already shrunk size.
    _picture->set_custom_minimum_size(PICTURE);
    const float window_h = UiRoot::instance().screen_size().y;
    // The card may use the window's height less 40. In a window 400 high the limit is 360: a card
    // needing 400 has an excess of 40 and the picture drops from 150 to 110. An excess of 120
    // would give 30, which is raised to PICTURE_MIN_H.
    const float excess = _card->combined_minimum_size().y - (window_h - 40);
    if (excess > 0)
        _picture->set_custom_minimum_size({PICTURE.x, std::max(PICTURE_MIN_H, PICTURE.y - excess)});
}

void HouseGuide::_on_close() {
    // Deletion is only queued, so a second call can still arrive before the dialog is gone; the
    // flag keeps closed from being emitted twice.
    if (_closing) return;
    _closing = true;
    closed.emit();
    queue_free();
}
