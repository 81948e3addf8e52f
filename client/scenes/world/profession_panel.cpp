#include "client/scenes/world/profession_panel.h"

#include "client/core/game_data.h"

std::string ProfessionPanel::survivor_id() {
    const Json& rules = GameData::instance().character_rules;
    const std::string id = jstr(jobj(rules, "profession"), "survivor");
    return id.empty() ? std::string("sobrevivente") : id;
}
