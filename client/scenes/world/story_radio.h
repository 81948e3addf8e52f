#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/lifetime.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/node_2d.h"

class Gadget;
class Image;
class Texture;

// The locator of a story object to find: draws the object at its tile with a shadow and, while
// the walkie-talkie is worn in the tool slot, beeps faster and louder as the player comes
// nearer, each beep flashing the object's light in red. It feeds the HUD's walkie-talkie gadget
// and offers the pick-up text next to the object. Everything but its picture cache is worked out
// anew each frame from the story record and the inventory; the server decides the story.
class StoryRadio : public Node2D {
  public:
    static constexpr std::string_view ITEM = "walkie_talkie";
    static constexpr std::string_view SLOT = "ferramenta";
    static constexpr std::string_view ART_GROUP = "story";
    static constexpr std::string_view ART_DIR = "client/assets/story/";
    static constexpr std::string_view HUD_ART = "client/assets/story/walkie_hud.png";
    static constexpr Color SIGNAL_GREEN = Color::from_rgba8(0x6d, 0xff, 0x7a);
    static constexpr Color FLASH_RED = Color::from_rgba8(0xff, 0x3b, 0x30);
    // The tile of a player that is not there.
    static constexpr Vec2i NO_TILE{-99999, -99999};
    static constexpr int TILE = 32;
    // The hint of the story box while the walkie-talkie is carried but not worn.
    static constexpr std::string_view HINT =
        "Equipe o walkie-talkie no encaixe da ferramenta para ouvir o apito.";

    // A picture with its light mask (either may be missing) and the mask's centre.
    struct Art {
        std::shared_ptr<Texture> picture;
        std::shared_ptr<Texture> light;
        Vec2 light_centre;
        Vec2 size;
    };
    struct Target {
        Vec2i tile;
        std::string obj;
    };

    // The object's entry of the story table, "caixa"'s for an unknown id, else an empty one;
    // "pick" and "beep" are always filled ("Pegar", "box_beep").
    static Json object_cfg(std::string_view obj);
    // The light mask's path of a picture path: ".png" becomes "_luz.png".
    static std::string light_of(std::string_view path);
    // The centre of the smallest rectangle holding every visible pixel; (0, 0) without one.
    static Vec2 light_centre(const Image& mask);
    // The walkie-talkie is worn in the tool slot.
    static bool works();
    // Carried but not worn in the tool slot.
    static bool owned_not_equipped();
    // How far the beeps are heard, in tiles.
    static double range_tiles();
    // The object to find in the joined zone, if any.
    static std::optional<Target> target();
    // The translated pick-up text on the object's tile and the eight around it, else "".
    static std::string pick_text(Vec2i tile);
    // The story box's hint line while a find step wants the walkie-talkie worn, else "".
    static std::string hint_text();
    // Bars lit for a nearness (-1 for no signal): 0, else 1 to 5.
    static int lit_bars(double near);
    // The picture at a data path and its light mask, both optional.
    static Art load_art(const std::string& path);

    StoryRadio();

    // The player's tile (NO_TILE while there is none); unset counts as no player.
    std::function<Vec2i()> me_tile;
    // The HUD's gadget that follows the signal; it may be freed before the locator.
    void set_gadget(Gadget* gadget);

    double beep_timer() const { return _timer; }
    double flash() const { return _flash; }
    // The nearness of the last frame, -1 without a signal.
    double nearness() const { return _near; }

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    const Art& _art_of(const std::string& obj);

    double _timer = 0.0;
    double _flash = 0.0;
    double _clock = 0.0;
    double _near = -1.0;
    std::map<std::string, Art> _cache;
    Gadget* _gadget = nullptr;
    std::weak_ptr<void> _gadget_alive;
};
