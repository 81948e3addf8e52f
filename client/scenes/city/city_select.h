#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class HBoxContainer;
class Label;

// The last step of creation: the player picks the city where the new character will live and
// be reborn, which creates the character on the server and enters the world. Built by Account
// for its city path, with the accepted name and the look in `draft` of Account.
class CitySelect : public Control {
  public:
    // Opacity of the card of a city that takes no one yet.
    static constexpr float CLOSED_ALPHA = 0.55f;
    // The server's texts on a card: a one-line text and a wrapped one are cut at these bytes.
    static constexpr size_t MAX_LINE_BYTES = 120;
    static constexpr size_t MAX_WRAPPED_BYTES = 160;

    CitySelect();

    Label* title() const { return _title; }
    HBoxContainer* cards() const { return _cards; }
    Label* error_line() const { return _error; }
    Button* back_button() const { return _back; }
    // The "Morar aqui" buttons of the open cities, in card order.
    const std::vector<Button*>& choice_buttons() const { return _choices; }
    bool choosing() const { return _choosing; }

  private:
    void _build();
    void _show_error(const std::string& text);
    Task<void> _load();
    void _add_card(const Json& city, int64_t bonus_cash);
    void _on_choose(std::string city_id);
    Task<void> _choose(std::string city_id);
    void _set_enabled(bool on);

    std::string _vocation;
    Label* _title = nullptr;
    HBoxContainer* _cards = nullptr;
    Label* _error = nullptr;
    Button* _back = nullptr;
    std::vector<Button*> _choices;
    // One creation at a time; the way back waits for it too.
    bool _choosing = false;
};
