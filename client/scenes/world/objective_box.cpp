/*
 * Creates the objective widgets once, all hidden, and afterwards changes their text, colour,
 * visibility, place and size on each show call. Both show functions compare the caller's clock
 * with the deadline that start_done stored, stack the box under a running done line through
 * _place, and then fit the holder to the wrapped text. start_done itself shows nothing: the line
 * appears with the next show call. The widgets belong to the scene tree, and the class keeps plain
 * pointers to them.
 */
#include "client/scenes/world/objective_box.h"

#include <algorithm>
#include <map>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/status_hud.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

namespace {

// Whole counts from outside records, kept where sums cannot overflow.
constexpr int64_t MAX_COUNT = 1'000'000'000;

// The clamp comes after the fallback, so a count of -5 reads as 0 and a huge one as 1,000,000,000.
// Two such values still add up far inside int64_t.
int64_t count_of(const Json& j, std::string_view key, int64_t fallback) {
    return std::clamp<int64_t>(jint(j, key, fallback), 0, MAX_COUNT);
}

// Returns the label it was given, so it can wrap an add_child call. Automatic translation is off
// because the callers translate the parts that need it and hand over finished text.
Label* outlined(Label* l) {
    l->set_outline(WorldHud::OUTLINE_SIZE, StatusHud::OUTLINE);
    l->set_mouse_filter(Control::MouseFilter::IGNORE);
    l->set_auto_translate(false);
    return l;
}

}  // namespace

ObjectiveBox::ObjectiveBox(Control* game_area, Control* holder) : _holder(holder) {
    _center =
        outlined(static_cast<Label*>(game_area->add_child(UiKit::label("", 16, UiKit::GOLD))));
    _center->set_name("TutorialCenter");
    _center->set_horizontal_alignment(HAlign::CENTER);
    _center->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    // With all anchors at one half the offsets count from the middle of the game area: x from -260
    // to 260, in a band 60 to 90 above the centre.
    _center->set_offsets(-CENTER_W / 2, -90, CENTER_W / 2, -60);
    _center->set_visible(false);

    _holder->set_position({LEFT, 8});
    _holder->set_size({RIGHT - LEFT, 0});
    _holder->set_visible(false);
    _box = outlined(static_cast<Label*>(_holder->add_child(UiKit::label("", 9, UiKit::GOLD))));
    _box->set_name("TutorialBox");
    _box->set_autowrap(true);
    _box->set_position({0, 0});
    // The width stays at 276 (300 - 24), so wrapping can only add height. The show functions read
    // that height back as the combined minimum size.
    _box->set_custom_minimum_size({RIGHT - LEFT, 0});
    _box->set_size({RIGHT - LEFT, 0});

    _check = static_cast<TextureRect*>(game_area->add_child(UiKit::check(10)));
    _check->set_name("TutorialCheck");
    _check->set_mouse_filter(Control::MouseFilter::IGNORE);
    _check->set_visible(false);

    _done = static_cast<HBoxContainer*>(game_area->add_child(UiKit::hbox(4)));
    _done->set_name("TutorialDone");
    _done->set_mouse_filter(Control::MouseFilter::IGNORE);
    _done->set_position({8, 8});
    _done->set_size({RIGHT - 8, 0});
    _done->add_child(UiKit::check(10));
    _done_label =
        outlined(static_cast<Label*>(_done->add_child(UiKit::label("", 9, UiKit::GREEN))));
    _done_label->set_name("TutorialDoneLabel");
    _done->set_visible(false);
}

// Tallies the usable quantity per item id, then adds the smaller of wanted and held for each pair.
// With 3 of a and 2 of b wanted, and 5 of a and 1 of b held, the result is 3 + 1 = 4, so a surplus
// of one item does not make up for another.
int64_t ObjectiveBox::tutorial_progress(const Json& record, const Json& step,
                                        const Json& inventory) {
    std::string kind = jstr(record, "kind");
    if (kind.empty()) kind = jstr(step, "kind");
    if (kind != "have" && kind != "equip") return count_of(record, "progress", 0);
    std::map<std::string, int64_t> held;
    if (inventory.is_array()) {
        for (const Json& row : inventory) {
            if (!row.is_object()) continue;
            const std::string where = jstr(row, "location");
            // Equipped rows count for both kinds and bag rows for "have" alone; a row in another
            // location is left out.
            if (where != "equipped" && !(kind == "have" && where == "bag")) continue;
            int64_t& n = held[jstr(row, "item_id")];
            n = std::min(MAX_COUNT, n + count_of(row, "qty", 1));
        }
    }
    int64_t progress = 0;
    for (const Json& pair : jarr(step, "items")) {
        if (!pair.is_array() || pair.size() < 2 || !pair[0].is_string()) continue;
        const auto found = held.find(pair[0].get<std::string>());
        const int64_t have = found == held.end() ? 0 : found->second;
        const int64_t want =
            pair[1].is_number() ? std::clamp<int64_t>(pair[1].get<int64_t>(), 0, MAX_COUNT) : 0;
        progress = std::min(MAX_COUNT, progress + std::min(want, have));
    }
    return progress;
}

void ObjectiveBox::hide() {
    _center->set_visible(false);
    _holder->set_visible(false);
    _check->set_visible(false);
    _done->set_visible(false);
}

// The caller must pass the same clock here as to the show functions. Started at 10000, the line
// shows for calls with a time up to 12999.
void ObjectiveBox::start_done(const std::string& title, int64_t now) {
    _done_label->set_text(UiKit::printable(title, MAX_TEXT));
    _done_until = now + DONE_MS;
}

float ObjectiveBox::_place(bool done_shows, float top) {
    _done->set_position({8, top});
    if (done_shows) top += _done->combined_minimum_size().y + 2.0f;
    return top;
}

// Hiding the holder leaves its size as it was, so a hidden box must report its top or it would
// still take up room.
float ObjectiveBox::bottom() const {
    if (!_holder->is_visible()) return _holder->position().y;
    return _holder->position().y + _holder->size().y;
}

// The step number picks the display: below 0, or an empty record, shows nothing, 0 shows the
// centre line, and above 0 shows the box. Visibility is set before the early returns, so widgets
// of the former step do not linger.
void ObjectiveBox::show_tutorial(const Json& record, const Json& inventory, bool free, float top,
                                 int64_t now) {
    const int64_t step_no = record.empty() ? -1 : jint(record, "step", -1);
    const bool done_shows = step_no > 0 && free && now < _done_until;
    _center->set_visible(step_no == 0 && free);
    _holder->set_visible(step_no > 0 && free);
    _done->set_visible(done_shows);
    _check->set_visible(false);
    if (step_no < 0) return;
    Lang& lang = Lang::instance();
    if (step_no == 0) {
        _center->set_text(lang.t("Fale com o Capitão da Ilha"));
        return;
    }
    const Json& step = GameData::instance().tutorial_step(jstr(record, "id"));
    std::string title = jstr(step, "title");
    if (title.empty()) title = jstr(record, "title");
    const int64_t needed = count_of(record, "needed", 1);
    const int64_t progress = tutorial_progress(record, step, inventory);
    std::string text =
        TextFormat::fill(lang.t("Missão: %s"), UiKit::printable(lang.t(title), MAX_TEXT));
    // The counter appears only while a count above one is unfinished: 2 of 5 adds "  2/5", and 5
    // of 5 adds nothing.
    if (needed > 1 && progress < needed) text += TextFormat::fill("  %d/%d", progress, needed);
    const std::string kind = jstr(record, "kind");
    const bool fulfilled =
        progress >= needed && (kind == "have" || kind == "equip" || kind == "level");
    _box->set_text(text);
    _box->set_color(fulfilled ? UiKit::GREEN : UiKit::GOLD);
    const float box_top = _place(done_shows, top);
    _holder->set_position({LEFT, box_top});
    // The text must be set before this, as the height is measured from it.
    _holder->set_size({RIGHT - LEFT, _box->combined_minimum_size().y});
    _check->set_visible(fulfilled && free);
    _check->set_position({8, box_top + 2});
}

void ObjectiveBox::show_text(const std::string& text, bool free, float top, int64_t now) {
    const bool done_shows = free && now < _done_until;
    _center->set_visible(false);
    _check->set_visible(false);
    _done->set_visible(done_shows);
    _holder->set_visible(free);
    _box->set_text(text);
    _box->set_color(UiKit::GOLD);
    const float box_top = _place(done_shows, top);
    _holder->set_position({LEFT, box_top});
    _holder->set_size({RIGHT - LEFT, _box->combined_minimum_size().y});
}
