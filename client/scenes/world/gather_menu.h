#pragma once
#include <map>
#include <string>

#include "engine/ui/control.h"

class AutoPlay;
class Button;
class CheckBox;
class FitPanel;
class ScrollArea;
class VBoxContainer;

// The modal picker of automatic gathering: one toggle per node kind of the map (with its number
// of nodes), and "Começar" (or "Atualizar" while gathering) to gather the ticked kinds, or
// "Parar". Closing it any other way changes nothing. It frees itself when it closes.
class GatherMenu : public Control {
  public:
    static constexpr float MIN_WIDTH = 280;
    static constexpr Color UNKNOWN_NAME = Color::from_rgba8(0xe8, 0xd0, 0x70);

    // Adds the menu for the screen's automatic play to the parent (the HUD layer).
    static GatherMenu* open(Control* parent, AutoPlay& auto_play);
    explicit GatherMenu(AutoPlay& auto_play);

    // Gathers the ticked kinds (none stops gathering), then closes.
    void start();
    // Stops gathering, then closes.
    void stop();
    // Closes without changing anything.
    void close();

    // The toggle of a kind, or null.
    CheckBox* toggle(const std::string& kind) const;
    Button* start_button() const { return _start; }
    Button* stop_button() const { return _stop; }

  protected:
    void enter_tree() override;

  private:
    void _build();
    void _fit_list();

    AutoPlay& _auto;
    bool _built = false;
    bool _closed = false;
    std::map<std::string, CheckBox*> _toggles;
    FitPanel* _box = nullptr;
    ScrollArea* _scroll = nullptr;
    VBoxContainer* _list = nullptr;
    Button* _start = nullptr;
    Button* _stop = nullptr;
};
