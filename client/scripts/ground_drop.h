#pragma once
#include <functional>
#include <memory>

#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class CanvasLayer;
class QtyPrompt;

// An invisible drop target over the play area. While an item is dragged out of the bag, or a
// ground item is dragged in the world, it catches the drop and sends the matching request onto
// the tile under the pointer: a ground item is moved there; a bag item is dropped there, asking
// how many first when the row holds more than one. At every other moment the pointer passes
// through it, so taps on the play area never meet it. Nothing changes locally: the items move
// when the server's next ground list arrives. Main thread only.
class GroundDrop : public Control {
  public:
    // The canvas layer of the quantity prompt, above the whole window.
    static constexpr int PROMPT_LAYER = 60;

    GroundDrop();
    ~GroundDrop() override;

    // The tile under a screen point, set by the world screen; without it nothing is accepted.
    std::function<Vec2i(Vec2)> tile_at;

    // Whether the drag data is something that may go to the ground: a ground item, or a bag
    // item that is not a quest item. Equipment, quick slots and abilities are refused.
    static bool accepts(const Json& data);

    bool can_drop_data(Vec2 at, const Json& data) override;
    void drop_data(Vec2 at, const Json& data) override;

    // The open quantity prompt, or nullptr.
    QtyPrompt* prompt() const { return _prompt; }

  private:
    void _ask_quantity(const Json& data, Vec2i tile, int64_t max_qty);

    QtyPrompt* _prompt = nullptr;
    CanvasLayer* _prompt_layer = nullptr;
    std::weak_ptr<void> _prompt_life;
};
