#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/panel_container.h"

class Label;
class ScrollArea;
class VBoxContainer;

// The one list of short notices of the world screen: results of the player's actions, server
// system texts, loot lines, errors. Made by the world screen with its HUD; `tell` and
// `tell_color` of UiKit find it through its node group. Docked it is a framed list with a
// title showing every kept line; floating it shows only the newest lines, without a frame.
// It takes no input at all.
class NotifyFeed : public PanelContainer {
  public:
    static constexpr int MAX_LINES = 40;
    static constexpr std::string_view GROUP = "notify_feed";
    static constexpr int64_t REPEAT_MS = 1000;
    // Lines shown while floating.
    static constexpr int FLOATING_LINES = 3;
    static constexpr Color DEFAULT_COLOR = Color::from_rgba8(0xa8, 0xd8, 0xa0);
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    // A notice from outside is cut to this many bytes, so that one hostile text cannot make a
    // label of unbounded size.
    static constexpr size_t MAX_LINE_BYTES = 600;

    NotifyFeed();

    // Posts one line; the same text again within REPEAT_MS of its last showing is dropped
    // (a dropped repeat does not renew that time). Control characters other than line feeds
    // are shown as spaces and an overlong text is cut. Never fails.
    void add(std::string_view text, Color color = DEFAULT_COLOR);
    // Posts the lines of one message. More than MAX_LINES would only push each other out, so
    // past MAX_LINES - 1 of them a last line "+N" counts the ones not shown.
    void add_lines(const std::vector<std::string>& texts, Color color = DEFAULT_COLOR);
    // Framed list with title (on) or floating lines (off).
    void set_docked(bool on);
    bool docked() const { return _docked; }

    // The kept lines, oldest first.
    size_t line_count() const { return _lines.size(); }
    Label* line(size_t i) const { return i < _lines.size() ? _lines[i] : nullptr; }
    const std::string& line_text(size_t i) const;
    Color line_color(size_t i) const;
    // Outline size the line was made with: 0 while docked, 3 while floating.
    int line_outline(size_t i) const;
    bool line_visible(size_t i) const;
    Label* title() const { return _title; }
    ScrollArea* scroll_area() const { return _scroll; }

  protected:
    void enter_tree() override;

  private:
    void _apply_visibility();
    void _scroll_to_end_next_frame();
    void _add_line(std::string_view text, Color color);

    Label* _title = nullptr;
    ScrollArea* _scroll = nullptr;
    VBoxContainer* _list = nullptr;
    std::deque<Label*> _lines;
    bool _docked = true;
    std::string _last_text;
    // One scroll waits for the end of the frame however many lines came in it.
    bool _scroll_pending = false;
    // So that the very first notice is never taken for a repeat.
    int64_t _last_ms = -REPEAT_MS;
};
