/*
 * Fills the screen registry with one entry per scene path, each a builder lambda and, for the
 * world, a loader. A builder is handed the loaded resource, but only the world's entry names a
 * loader and passes the resource on; the rest ignore the argument. Character selection gets no
 * path here: it opens over a parent node, so the account service receives a callback for it
 * instead.
 */
#include "client/scenes/screens.h"

#include <memory>
#include <string>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "client/scenes/boot/boot.h"
#include "client/scenes/city/city_select.h"
#include "client/scenes/create/create_character.h"
#include "client/scenes/login/character_select.h"
#include "client/scenes/login/login.h"
#include "client/scenes/world/world.h"

void Screens::install() {
    ScreenRegistry& registry = ScreenRegistry::instance();
    registry.add(std::string(Account::BOOT_SCENE),
                 {[](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                      return std::make_unique<Boot>();
                  },
                  nullptr});
    registry.add(std::string(Account::LOGIN_SCENE),
                 {[](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                      return std::make_unique<Login>();
                  },
                  nullptr});
    registry.add(std::string(Account::WORLD_SCENE),
                 {[](std::shared_ptr<ScreenResource> resource) -> std::unique_ptr<Node> {
                      return std::make_unique<World>(std::move(resource));
                  },
                  &World::load_resource});
    registry.add(std::string(Account::CREATE_SCENE),
                 {[](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                      return std::make_unique<CreateCharacter>();
                  },
                  nullptr});
    registry.add(std::string(Account::CITY_SCENE),
                 {[](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                      return std::make_unique<CitySelect>();
                  },
                  nullptr});
    // The result points at a signal inside the new CharacterSelect, so it is good only while that
    // node lives; null means nothing was opened.
    Account::instance().set_select_opener([](Node* parent) -> Signal<>* {
        CharacterSelect* select = CharacterSelect::open(parent);
        return select ? &select->closed : nullptr;
    });
}
