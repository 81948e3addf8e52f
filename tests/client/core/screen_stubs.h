#pragma once
// Stand-ins for the entry screens that Account routes between: plain full-screen controls
// named after their paths, counted as they are built.
#include <map>
#include <memory>
#include <string>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "engine/ui/control.h"

struct ScreenStubs {
    std::map<std::string, int> built;

    // Registers the four entry screens (not the world).
    void install() {
        for (std::string_view path : {Account::BOOT_SCENE, Account::LOGIN_SCENE,
                                      Account::CREATE_SCENE, Account::CITY_SCENE}) {
            const std::string p(path);
            ScreenRegistry::instance().add(
                p, {[this, p](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                        ++built[p];
                        auto c = std::make_unique<Control>();
                        c->set_name(p);
                        c->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
                        return c;
                    },
                    nullptr});
        }
    }
};
