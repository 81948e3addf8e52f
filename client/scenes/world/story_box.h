#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/io/json.h"

class Control;
class ObjectiveBox;

// The story in the objective box once the tutorial is over: the current step's title with its
// progress, a hint line the story locator may ask for, and the done line when the story moves
// on; and the spoken lines of a step turned into the pages of a dialogue. Story and quest texts
// are plain text throughout: "{name}" is a substring replace, never a format pattern. Main
// thread only.
class StoryBox {
  public:
    // At most this many spoken lines make pages; a longer push is read as its first lines.
    static constexpr size_t MAX_LINES = 60;
    static constexpr size_t MAX_TEXT = 600;
    static constexpr float GADGET_GAP = 4.0f;

    // The box's text for the record ("" when there is no step to show); the hint, when
    // non-empty, goes on a second line.
    static std::string text(const Json& story, const std::string& hint);
    // The index of the step whose lines are being told: the one before the current.
    static int64_t told_index(const Json& story);
    // The dialogue's pages for pushed lines: the told step's own lines when it has as many,
    // each entry [speaker, text] a page with "{name}" replaced by the character's name.
    static Json pages(const Json& lines, const Json& story, std::string_view name);
    // Every "{name}" in the text replaced, plainly.
    static std::string with_name(std::string text, std::string_view name);

    // Where the story locator plugs in: whether its hint applies now (the object is owned but
    // not worn where it works), and the gadget placed under the box.
    void set_hint_source(std::function<bool()> source) { _hint_source = std::move(source); }
    void set_gadget(Control* gadget) { _gadget = gadget; }

    // Renders the story into the box; false when there is no step to show.
    bool show(ObjectiveBox& box, const Json& story, bool free, float top, int64_t now) const;
    // A new record: starts the done line when the step changed since the previous one. The
    // first record of a screen only sets it.
    void changed(ObjectiveBox& box, const Json& story, int64_t now);
    bool has_previous() const { return _has_previous; }

  private:
    std::function<bool()> _hint_source;
    Control* _gadget = nullptr;
    Json _previous = Json::object();
    bool _has_previous = false;
};
