#include "client/scenes/screens.h"

#include <memory>
#include <string>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "client/scenes/world/world.h"

void Screens::install() {
    ScreenRegistry& registry = ScreenRegistry::instance();
    registry.add(std::string(Account::WORLD_SCENE),
                 {[](std::shared_ptr<ScreenResource> resource) -> std::unique_ptr<Node> {
                      return std::make_unique<World>(std::move(resource));
                  },
                  &World::load_resource});
}
