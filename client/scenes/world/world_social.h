#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/task.h"
#include "engine/io/json.h"

class ChatBox;
class Node2D;
class PlayerMenu;
class World;

// The world screen's social side: what the player sends from the chat box (zone chat, private
// messages, the guild tab that has no guild yet), the zone's chat lines with their speech
// bubbles, private, friends and game-master lines, and the menu on another player with the
// actions it carries out. Chat and names are players' texts: shown as typed, never read as a
// pattern, with control characters as spaces and bounded in length.
class WorldSocial {
  public:
    // The speech bubble: its node name, drawing order, life and placement over the speaker.
    static constexpr std::string_view BUBBLE_NAME = "Fala";
    static constexpr int BUBBLE_Z = 20;
    static constexpr int64_t BUBBLE_MS = 5000;
    static constexpr float BUBBLE_RISE = 46.0f;
    // A said text is cut to this many bytes before it becomes a bubble.
    static constexpr size_t BUBBLE_MAX_BYTES = 300;
    static constexpr Color BUBBLE_BACK = Color(0.06f, 0.06f, 0.08f, 0.82f);
    static constexpr Color BUBBLE_EDGE = Color::from_rgba8(0xe0, 0xd8, 0xb0);
    static constexpr Color BUBBLE_TEXT = Color::from_rgba8(0xf4, 0xf0, 0xe0);
    static constexpr Color ANNOUNCE_COLOR = Color::from_rgba8(0xf0, 0xc0, 0x60);

    explicit WorldSocial(World& world);

    // Connects the chat box's sending and Net's chat, social and announcement signals.
    void connect();

    void on_chat_sent(const std::string& channel, const std::string& text, const std::string& to);
    // Opens the menu on the player of that view (nothing when its entry has left the list).
    void open_player_menu(Node2D* view);
    void on_player_action(const std::string& action, const std::string& name, int64_t i);
    // A zone chat line: into the chat box, and a bubble over the speaker.
    void on_chat(const std::string& name, const std::string& text);
    void speech_bubble(const std::string& name, const std::string& text);
    void on_social_message(const std::string& channel, const std::string& from,
                           const std::string& text);
    void on_announced(const std::string& from, const std::string& text);

    // The open player menu, or null.
    PlayerMenu* player_menu() const;
    // The text cut to at most max_chars characters (UTF-8), never inside a character.
    static std::string cap_chars(std::string_view text, size_t max_chars);

  private:
    ChatBox* _chat() const;
    Task<void> _send_private(std::string to, std::string text);
    Task<void> _add_friend(std::string name);

    World& _w;
    PlayerMenu* _menu = nullptr;
    std::weak_ptr<void> _menu_life;
};
