#pragma once
#include <cstddef>
#include <memory>

#include "engine/core/color.h"

class Node2D;

// The marks of the corpses lying in the zone: a pool of blood, the bag icon and the dead one's
// name, drawn again from the corpse list whenever it changes.
class CorpseMarks {
  public:
    static constexpr int TILE = 32;
    // Marks drawn at most.
    static constexpr size_t MAX_CORPSES = 512;
    static constexpr Color POOL = Color(0.35f, 0.05f, 0.05f, 0.75f);
    static constexpr Color NAME_COLOR = Color::from_rgba8(0xe8, 0xa0, 0x90);
    static constexpr Color NAME_OUTLINE = Color::from_rgba8(0x0e, 0x0d, 0x10);
    static constexpr const char* ICON = "sacola";

    explicit CorpseMarks(Node2D* corpse_layer);

    // Removes every mark and draws one per corpse of the list held by Net.
    void _draw_corpses();
    size_t count() const;

  private:
    Node2D* _layer = nullptr;
    std::weak_ptr<void> _life;
};
