#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/records/story_record.h"
#include "client/scripts/zone_map.h"
#include "engine/core/random.h"
#include "engine/core/task.h"
#include "engine/core/tween.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/scene/node_2d.h"

class Sprite;

// The tower door that a guardian NPC keeps shut until the story passes the delivery step.
// While shut the guardian stands in front of it and its cell is blocked; once the story passes
// the step the door is open, the guardian stands aside and the cell is free again. Seeing the
// story pass the step plays the opening: three stones fly into the door, it breaks and the
// guardian walks aside. Made by the world screen for a zone with a guardian; lives with the
// zone's scene and changes the shared zone map in place.
class TowerDoor : public Node2D {
  public:
    static constexpr int TILE = 32;
    // The cell in front of the door, from the guardian's own cell.
    static constexpr Vec2i FRONT{2, 0};
    // Items whose icons fly into the door, and where they land on the door picture.
    static constexpr std::array<std::string_view, 3> STONES{"pedra_natureza", "pedra_chamas",
                                                            "pedra_infinito"};
    static constexpr std::array<Vec2, 3> SOCKETS{Vec2(50, 26), Vec2(64, 26), Vec2(78, 26)};
    // Height of the bottom band of the door picture drawn among the actors.
    static constexpr int BASE_PX = 64;
    // Draw order of the upper part of the door and of the flying stones.
    static constexpr int HIGH_Z = 20;
    static constexpr int STONE_Z = 25;
    static constexpr std::string_view GUARDIAN_KIND = "guardiao_torre";
    static constexpr std::string_view GATE_STEP = "a4_entrega";
    // The step counted for a finished story: past every step.
    static constexpr int64_t DONE_STEP = int64_t(1) << 30;

    // The guardian's view as the door moves it: its node and a way to set its tile.
    struct GuardView {
        Node2D* node = nullptr;
        std::function<void(Vec2i)> set_tile;
    };

    // The door of the map's first guardian, shut at once (guardian in front, its cell
    // blocked), or nullptr when the map has no guardian. `npc_views` maps NPC ids to views
    // that are 2D nodes with a `tile` field.
    template <class Views>
    static std::unique_ptr<TowerDoor> create(std::shared_ptr<ZoneMap> map, const Views& npc_views) {
        const ZoneNpc* guardian = _guardian_of(map.get());
        if (!guardian) return nullptr;
        GuardView view;
        if (auto it = npc_views.find(guardian->id); it != npc_views.end() && it->second) {
            auto* v = it->second;
            view.node = v;
            view.set_tile = [v](Vec2i t) { v->tile = t; };
        }
        return make(std::move(map), std::move(view));
    }
    // As create, with the guardian's view given directly (a view with no node for none).
    static std::unique_ptr<TowerDoor> make(std::shared_ptr<ZoneMap> map, GuardView view);

    // Shows the door for this story record: open once the story is past the gate, with the
    // opening played when the previous record stood exactly on it; an empty record changes
    // nothing.
    void update(const StoryRecord& story);
    // The index of the delivery step among the story steps; -1 when there is none.
    static int step_index();

    bool is_open() const { return _open; }
    // The picture state shown: "fechada", "aberta", "quebrando", or "" before any picture.
    const std::string& image_state() const { return _image; }
    // The node that carries the door picture.
    Node2D* holder() const { return _holder; }
    Sprite* low_sprite() const { return _low; }
    Sprite* high_sprite() const { return _high; }
    // The opening is being played.
    bool playing() const { return _scene_running; }

    TowerDoor(std::shared_ptr<ZoneMap> map, size_t guardian, GuardView view);

  private:
    static const ZoneNpc* _guardian_of(const ZoneMap* map);
    void _show(bool open);
    void _set_image(const std::string& state);
    void _place(Vec2i cell, double seconds);
    void _set_front_blocked(bool blocking);
    bool _view_alive() const;
    Task<void> _play_open(int scene);
    void _drop_stones();

    std::shared_ptr<ZoneMap> _map;
    size_t _guardian = 0;
    GuardView _view;
    std::weak_ptr<void> _view_life;
    Vec2i _side;
    Node2D* _holder = nullptr;
    Sprite* _low = nullptr;
    Sprite* _high = nullptr;
    Node2D* _stones = nullptr;
    std::string _image;
    bool _open = false;
    int64_t _prev_step = -2;
    std::optional<uint8_t> _front_before;
    TweenPtr _move;
    TweenPtr _scene_step;  // the running part of the opening
    int _scene = 0;        // bumped whenever a state is shown at once, which ends a running opening
    bool _scene_running = false;
    Random _rng;
};
