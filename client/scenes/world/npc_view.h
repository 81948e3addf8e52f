#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/scripts/zone_npc.h"
#include "engine/core/color.h"
#include "engine/core/tween.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/node_2d.h"

class CharacterSprite;
class Label;
class Sprite;

// A standing NPC of the zone map: a character figure whose look follows from its id, kind and
// profession, or, for NPC kinds with story art, a picture that lights up once the story has
// passed a given step. It carries its name (gold when the NPC offers services) and an optional
// bobbing quest mark. The look functions are shared with the passers-by, so that the same id
// always gives the same figure. Main thread only.
class NpcView : public Node2D {
  public:
    static constexpr int TILE = 32;
    // Colours of the name: an NPC with services, any other.
    static constexpr Color SERVICE_COLOR = Color::from_rgba8(0xe0, 0xa9, 0x3a);
    static constexpr Color PLAIN_COLOR = Color::from_rgba8(0xd8, 0xd4, 0xc8);
    static constexpr Color OUTLINE_COLOR = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    static constexpr Color MARK_COLOR = Color::from_rgba8(0xf2, 0xc9, 0x4c);
    // The mark's top while it bobs, and the seconds of each way.
    static constexpr float MARK_TOP = -69.0f;
    static constexpr float MARK_LOW_TOP = -73.0f;
    static constexpr double MARK_BOB_SEC = 0.6;
    static constexpr float MARK_WIDTH = 20.0f;
    // Where the story pictures lie: "<stem>_aceso.png" and "<stem>_apagado.png".
    static constexpr std::string_view STORY_ART = "story";

    // The view of a map NPC at its tile's centre, its first child its figure or picture.
    static std::unique_ptr<NpcView> create(const ZoneNpc& data);

    // The figure's look of a map NPC: hashed from its id, the sex it gives, the costume of its
    // profession, of its kind or the one it names, and the sex that costume or kind calls for.
    static Json look_for(const ZoneNpc& data);
    // The look an id gives: sex, skin, hair, shirt and pants from its stable hash, "npc" true.
    static Json hashed_look(std::string_view id);
    // Dresses the look in every costume entry whose "vocation" is `vocation` (none for ""), in
    // table order, taking each entry's suggested shirt and pants; returns the entries matched.
    static std::vector<const Json*> wear_costume(Json& look, std::string_view vocation);
    // The name over a standing or walking person: size 7, outlined, centred in a box 120 px
    // wide from (-60, -45), shown as given (never translated on display).
    static std::unique_ptr<Label> overhead_label(std::string text, Color color);

    // The entry the view was made from; the world screen reads its kind.
    const ZoneNpc& info() const { return _info; }
    // The NPC's tile; the tower door moves its guardian by setting it and the position.
    Vec2i tile;

    // Shows the lit or unlit story picture for the story record; nothing without story art.
    void update_story(const Json& story);
    // Shows a bobbing mark over the head; "" removes it.
    void set_mark(const std::string& mark);

    // The figure, or nullptr for NPCs drawn as a picture.
    CharacterSprite* figure() const { return _figure; }
    // The story picture, or nullptr for NPCs drawn as a figure.
    Sprite* art() const { return _art; }
    Label* name_label() const { return _label; }
    // The mark, or nullptr while none is shown.
    Label* mark() const { return _mark; }
    // The story picture file shown ("" while none).
    const std::string& art_file() const { return _art_file; }

    void ready() override;

  private:
    void _set_label_text();

    ZoneNpc _info;
    std::string _art_stem;
    std::string _lit_after;
    std::string _art_file;
    CharacterSprite* _figure = nullptr;
    Sprite* _art = nullptr;
    // The look its id gives it: drawn as a figure when its story art cannot be found.
    Json _look;
    Label* _label = nullptr;
    Label* _mark = nullptr;
    TweenPtr _bob;
};
