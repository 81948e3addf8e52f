#pragma once
#include <memory>
#include <string>

class FriendsPanel;
class SettingsPanel;
class World;

// The world screen's openers of the settings dialog and the friends list (the menu's "Config."
// and "Amigos"): one of each at a time, the automatic walk stopped first, each forgotten when
// it closes; the settings show the screen's connection line as it is each frame, and a friend
// to whisper to opens the chat's private channel with the name filled in.
class CommunityPanels {
  public:
    explicit CommunityPanels(World& world);

    void open_settings();
    void open_friends();

    // The open dialog of each kind, or null.
    SettingsPanel* settings() const;
    FriendsPanel* friends() const;
    // The text of the screen's connection line ("" before the HUD has one).
    std::string net_text() const;

  private:
    World& _w;
    SettingsPanel* _settings = nullptr;
    std::weak_ptr<void> _settings_life;
    FriendsPanel* _friends = nullptr;
    std::weak_ptr<void> _friends_life;
};
