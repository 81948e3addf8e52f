/*
 * Turns the story record and the step table in GameData into text for the objective box and pages
 * for a dialogue. show() renders the current step, while changed() compares each record with the
 * one kept before it to start the done line. pages() looks one step back through told_index(),
 * because the spoken lines belong to the step before the current one.
 */
#include "client/scenes/world/story_box.h"

#include <algorithm>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/scenes/world/objective_box.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/control.h"

namespace {

constexpr int64_t MAX_COUNT = 1'000'000'000;

// A missing count takes the fallback, and the result is held between 0 and MAX_COUNT, so -5 reads
// as 0.
int64_t count_of(const Json& j, std::string_view key, int64_t fallback) {
    return std::clamp<int64_t>(jint(j, key, fallback), 0, MAX_COUNT);
}

const Json& current_step(const Json& story) {
    // Index -1 stands for no current step: there is no record, it is empty, or the story is done.
    if (!story.is_object() || story.empty() || jint(story, "done", 0) == 1)
        return GameData::instance().story_step(-1);
    return GameData::instance().story_step(jint(story, "step", -1));
}

}  // namespace

std::string StoryBox::with_name(std::string text, std::string_view name) {
    static constexpr std::string_view KEY = "{name}";
    size_t at = 0;
    while ((at = text.find(KEY, at)) != std::string::npos) {
        text.replace(at, KEY.size(), name);
        // Continues after the inserted name, so a name that itself holds "{name}" cannot be
        // replaced again without end. In "Oi {name}!" with "Ana" the key is found at 3 and the
        // search goes on from 6.
        at += name.size();
    }
    return text;
}

std::string StoryBox::text(const Json& story, const std::string& hint) {
    const Json& step = current_step(story);
    if (step.empty()) return "";
    Lang& lang = Lang::instance();
    std::string out = TextFormat::fill(lang.t("História: %s"),
                                       UiKit::printable(lang.t(jstr(step, "title")), MAX_TEXT));
    const int64_t needed = count_of(story, "needed", 1);
    const int64_t progress = count_of(story, "progress", 0);
    // The counter appears only for a goal of several that is not yet met: 2 of 5 adds "  2/5",
    // while 5 of 5 or a goal of 1 adds nothing.
    if (needed > 1 && progress < needed) out += TextFormat::fill("  %d/%d", progress, needed);
    if (!hint.empty()) out += "\r\n" + hint;
    return out;
}

int64_t StoryBox::told_index(const Json& story) {
    // Step 4 tells step 3, and a finished story with a total of 10 tells step 9. At step 0 the
    // result is -1, which means no step.
    const int64_t base =
        jint(story, "done", 0) == 1 ? count_of(story, "total", 0) : count_of(story, "step", 0);
    return base - 1;
}

Json StoryBox::pages(const Json& lines, const Json& story, std::string_view name) {
    Json pages = Json::array();
    if (!lines.is_array()) return pages;
    const Json& own = jarr(GameData::instance().story_step(told_index(story)), "lines");
    // The step's own lines are used only when their number equals that of the pushed ones; with 3
    // own and 4 pushed, the pushed lines are told.
    const Json& used = own.size() == lines.size() ? own : lines;
    GameData& data = GameData::instance();
    Lang& lang = Lang::instance();
    for (const Json& entry : used) {
        if (pages.size() >= MAX_LINES) break;
        if (!entry.is_array() || entry.size() < 2 || !entry[0].is_string() || !entry[1].is_string())
            continue;
        Json page = Json::object();
        page["title"] = UiKit::printable(data.story_speaker(entry[0].get<std::string>()), 120);
        // The name goes in after the translation, which needs the line with "{name}" still in it
        // as its key.
        page["text"] =
            UiKit::printable(with_name(lang.t(entry[1].get<std::string>()), name), MAX_TEXT);
        page["icons"] = Json::array({"quests"});
        pages.push_back(std::move(page));
    }
    return pages;
}

bool StoryBox::show(ObjectiveBox& box, const Json& story, bool free, float top, int64_t now) const {
    // The order matters: an empty std::function throws when called, so the source is tested before
    // it is asked, and only for a "find" step.
    const bool hint = jstr(story, "kind") == "find" && _hint_source && _hint_source();
    const std::string shown = text(
        story, hint ? Lang::instance().t(
                          "Equipe o walkie-talkie no encaixe da ferramenta para ouvir o apito.")
                    : std::string());
    if (shown.empty()) return false;
    box.show_text(shown, free, top, now);
    if (_gadget) {
        // Placed after show_text, so that the box's bottom is read once it has its new text.
        _gadget->set_position({ObjectiveBox::LEFT, box.bottom() + GADGET_GAP});
        _gadget->set_size(_gadget->combined_minimum_size());
    }
    return true;
}

void StoryBox::changed(ObjectiveBox& box, const Json& story, int64_t now) {
    // Going from step 3 to step 4 starts the done line with the title of step 3; a record that
    // changes only the progress starts none.
    if (_has_previous && jint(_previous, "step", -1) != jint(story, "step", -1)) {
        const Json& before = GameData::instance().story_step(jint(_previous, "step", -1));
        if (!before.empty()) box.start_done(Lang::instance().t(jstr(before, "title")), now);
    }
    _previous = story;
    _has_previous = true;
}
