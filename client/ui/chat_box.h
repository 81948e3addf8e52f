#pragma once

#include <array>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "client/ui/ui_kit.h"
#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class Button;
class HBoxContainer;
class Label;
class LineEdit;
class Panel;
class PanelContainer;
class ScrollArea;
class VBoxContainer;

// The chat of the world screen: four channel tabs, a scrolling history of the current channel,
// an input row with an optional addressee, unread marks on the tabs and a two-line preview
// that stays on screen while the chat is closed. It keeps the lines it is given (players'
// texts shown as typed, never translated or read as markup) and announces what the player
// submits through `message_sent`; the world screen sends it and feeds the box. Docked it
// fills its place in the wide layout and is always shown; otherwise it is a strip whose
// window rises above it when opened.
class ChatBox : public Control {
  public:
    // Labels shown in the history; the box keeps at most KEEP lines over all channels.
    static constexpr int HISTORY = 60;
    static constexpr int KEEP = 3 * HISTORY;
    static constexpr int PREVIEW = 2;
    static constexpr float OPEN_H = 132.0f;
    // A composed line from outside is cut to this many bytes, so that one hostile text cannot
    // make a label of unbounded size.
    static constexpr size_t MAX_LINE_BYTES = 600;
    // A sender's name put into the addressee field is cut to this many bytes.
    static constexpr size_t MAX_NAME_BYTES = 64;
    // The message field's length when the protocol table gives none.
    static constexpr int DEFAULT_MAX_CHARS = 120;
    static constexpr double BLINK_S = 0.4;
    struct Channel {
        std::string_view id;
        std::string_view label;
    };
    static constexpr std::array<Channel, 4> CHANNELS{
        {{"local", "Local"}, {"privado", "Privado"}, {"guilda", "Guilda"}, {"sistema", "Sistema"}}};
    static constexpr std::string_view READ_ONLY = "sistema";
    static constexpr Color PREVIEW_BACK = Color(0.03f, 0.03f, 0.05f, 0.38f);
    static constexpr Color OUTLINE = Color::from_rgba8(0x0e, 0x0d, 0x10);
    static constexpr Color BLINK_GOLD = Color(1.25f, 1.15f, 0.85f, 1.0f);

    // One stored line: the composed text, its colour and its channel.
    struct Line {
        std::string text;
        Color color;
        std::string channel;
    };

    ChatBox();

    // The longest line a player may send, in characters: the protocol table's limit.
    static int say_max_chars();

    // Stores and shows a line: "speaker: text", or the text alone when speaker is "".
    void add_message(std::string_view speaker, std::string_view text, Color color = UiKit::TEXT,
                     std::string_view channel = "local");
    // A private message arrived: a blank addressee field takes the sender, for the reply.
    void private_received(std::string_view from, std::string_view text);
    // Prepares a private message to name: addressee set, "privado" shown, chat open.
    void whisper(std::string_view name);
    // Shows that channel (an unknown id is ignored) and clears its unread mark.
    void set_channel(std::string_view id);
    const std::string& channel() const { return _channel; }
    // Switches between the docked form (always shown, no frame) and the narrow strip.
    void set_docked(bool on);
    bool docked() const { return _docked; }
    void open_chat();
    void close_chat();
    // Opens when closed, closes when open.
    void toggle();
    bool is_open() const { return _open; }
    // True while either field has the keyboard or the message field holds more than blanks.
    bool is_typing() const;

    // Where the open window goes on a phone whose on-screen keyboard is keyboard_px window
    // pixels high: the top of the screen, above the keyboard, at least OPEN_H high.
    static Rect2 keyboard_fit(Vec2 screen, float keyboard_px, float window_h);
    // How the on-screen keyboard is measured: its height and the window's height, both in
    // window pixels (a height of 0 when the platform reports none). Without a source the
    // keyboard counts as unreported.
    using KeyboardSource = std::function<std::pair<float, float>()>;
    void set_keyboard_source(KeyboardSource source) { _keyboard = std::move(source); }

    // The stored lines, oldest first.
    const std::deque<Line>& lines() const { return _lines; }
    bool is_unread(std::string_view id) const { return _unread.count(std::string(id)) > 0; }
    // Controls, for the HUD build and tests.
    Button* tab(std::string_view id) const;
    LineEdit* to_field() const { return _to; }
    LineEdit* message_field() const { return _msg; }
    Button* send_button() const { return _send; }
    Button* close_button() const { return _close; }
    PanelContainer* window() const { return _window; }
    ScrollArea* history() const { return _history; }
    // The history's labels, oldest first.
    std::vector<Label*> history_labels() const;
    std::vector<Label*> preview_labels() const;
    Panel* preview_back() const { return _preview_back; }

    // channel, text, addressee ("" when none).
    Signal<std::string, std::string, std::string> message_sent;
    Signal<bool> open_changed;

    void process(double delta) override;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    void _submit();
    void _refresh_tabs();
    void _refresh_preview();
    void _rebuild_history();
    void _append_history(const Line& line);
    void _scroll_to_end_next_frame();
    void _place_window();
    void _fit_keyboard();
    bool _read_only() const { return _channel == READ_ONLY; }
    std::unique_ptr<Label> _line_label(const Line& line, bool one_line) const;

    std::string _channel = "local";
    bool _docked = false;
    bool _open = false;
    std::deque<Line> _lines;
    std::set<std::string> _unread;
    double _blink = 0.0;
    bool _lifted = false;
    KeyboardSource _keyboard;

    Panel* _preview_back = nullptr;
    VBoxContainer* _preview = nullptr;
    PanelContainer* _window = nullptr;
    std::array<Button*, CHANNELS.size()> _tabs{};
    ScrollArea* _history = nullptr;
    VBoxContainer* _history_list = nullptr;
    LineEdit* _to = nullptr;
    LineEdit* _msg = nullptr;
    Button* _send = nullptr;
    Button* _close = nullptr;
};
