/*
 * Chooses the NPC kind for the guide arrow by testing the island first, then a city visited
 * without a profession, then the story step.
 */
#include "client/scenes/world/guide_target.h"

#include "client/core/game_data.h"

std::string GuideTarget::kind(std::string_view zone_id, std::string_view zone_kind,
                              const Json& tutorial, const Json& story, bool survivor) {
    if (zone_id == ISLAND) {
        if (!tutorial.is_object() || tutorial.empty()) return "";
        // Step 0, or a missing step, points at the instructor whatever the kind; later steps do so
        // only for "talk". The island never falls through to the story.
        if (jint(tutorial, "step", 0) == 0 || jstr(tutorial, "kind") == "talk")
            return std::string(INSTRUCTOR);
        return "";
    }
    if (zone_kind == "city" && survivor) return std::string(CITY_GUIDE);
    if (!story.is_object() || story.empty() || jint(story, "done", 0) == 1) return "";
    const Json& step = GameData::instance().story_step(jint(story, "step", -1));
    const std::string step_kind = jstr(step, "kind");
    return step_kind == "talk" || step_kind == "deliver" ? jstr(step, "npc") : "";
}

std::string GuideTarget::zone_kind(std::string_view zone_id) {
    for (const Json& z : jarr(GameData::instance().world, "zones"))
        if (z.is_object() && jstr(z, "id") == zone_id) return jstr(z, "kind");
    return "";
}
