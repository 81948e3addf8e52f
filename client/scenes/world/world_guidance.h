#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "client/scenes/world/objective_box.h"
#include "client/scenes/world/story_box.h"
#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/io/json.h"

class GuideArrow;
class HouseGuide;
class NpcMarks;
class World;

// The world screen's guidance: the objective box (tutorial step or story step), the closing
// guide of the tutorial, the guide arrow, the marks over NPC heads, the story's spoken lines as
// a paged dialogue, and the first-visit presentations of the island and the cities. Made by the
// world screen as its child before the tracker, which stands under the box. Main thread only.
class WorldGuidance : public Node {
  public:
    static constexpr double DONE_RENDER_S = 3.05;
    static constexpr std::string_view ISLAND_GUIDE = "apresentacao_ilha";
    static constexpr std::string_view CITY_GUIDE = "apresentacao_cidade";
    static constexpr std::string_view ATTRIBUTES_GUIDE = "atributos";

    explicit WorldGuidance(World& world);

    // Renders the objective box from the current tutorial and story records.
    void show_box();
    // Recreates or re-aims the arrow at the NPC the player should go to next.
    void refresh_guide_arrow();
    // Asks the marks over NPC heads again.
    void refresh_npc_marks();
    // Opens the zone's presentation when this character meets it for the first time.
    void maybe_presentation();
    // Opens a guide's pages as a presentation unless one is open.
    void show_presentation(std::string_view guide_id);

    ObjectiveBox* box() const { return _box.get(); }
    StoryBox& story_box() { return _story; }
    GuideArrow* arrow() const { return _arrow; }
    NpcMarks* marks() const { return _marks; }
    HouseGuide* finishing() const { return _finishing_life.expired() ? nullptr : _finishing; }
    HouseGuide* presentation() const {
        return _presentation_life.expired() ? nullptr : _presentation;
    }
    HouseGuide* story_talk() const { return _story_talk_life.expired() ? nullptr : _story_talk; }

    void ready() override;
    void process(double delta) override;

  private:
    void _on_tutorial(const Json& record);
    void _tutorial_finished(const Json& record);
    void _on_tutorial_finish(const std::string& line);
    void _on_story(const Json& story);
    void _on_story_lines(const Json& lines);
    // Renders the box again once the done line's time is up.
    void _render_later();
    float _top() const;
    void _forget_gone();
    std::string _zone() const;
    Control* _parent() const;
    Task<void> _presentation_check(std::string guide_id);

    World& _w;
    std::unique_ptr<ObjectiveBox> _box;
    StoryBox _story;
    NpcMarks* _marks = nullptr;
    GuideArrow* _arrow = nullptr;
    Json _previous_tutorial = Json::object();
    HouseGuide* _finishing = nullptr;
    HouseGuide* _presentation = nullptr;
    HouseGuide* _story_talk = nullptr;
    std::weak_ptr<void> _presentation_life, _finishing_life, _story_talk_life;
    bool _map_seen = false;
};
