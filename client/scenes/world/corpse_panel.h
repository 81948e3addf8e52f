#pragma once
#include <cstdint>
#include <string>

#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class GridContainer;
class Label;

// The small window of one corpse on the ground: what it holds, taken a row at a time (a tap
// or a drag into the mini bag) and its money in one go. It asks the server for the contents
// when it enters the tree and redraws only from the server's "CORPSE_ITEMS" pushes for its own
// corpse; a push with "gone" frees it. The world stays in reach around its box: the player
// goes on walking, and the world screen frees the window when the corpse goes or is left
// behind. No signals: its owner watches its lifetime. Main thread only.
class CorpsePanel : public Control {
  public:
    static constexpr float MIN_W = 300.0f;
    static constexpr int COLUMNS = 6;
    static constexpr float GAP = 3.0f;
    // Most rows one push may show; a longer list is cut.
    static constexpr size_t MAX_ROWS = 120;

    // Creates the window for that corpse in parent and returns it (null without a parent).
    static CorpsePanel* open(Node* parent, int64_t id);

    int64_t corpse_id = 0;

    // Shows one "CORPSE_ITEMS" body: another corpse's is ignored, "gone" frees the window.
    void on_corpse_items(const Json& body);
    // Frees the window (once); nothing is sent.
    void close();
    bool closing() const { return _closing; }

    Label* title() const { return _title; }
    Button* money_button() const { return _money; }
    GridContainer* grid() const { return _grid; }

  protected:
    void enter_tree() override;

  private:
    void _build();

    bool _built = false;
    bool _closing = false;
    Label* _title = nullptr;
    Button* _money = nullptr;
    GridContainer* _grid = nullptr;
};
