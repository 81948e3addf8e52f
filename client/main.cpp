#include <string_view>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/patcher.h"
#include "client/core/screen_fit.h"
#include "client/core/screen_registry.h"
#include "client/core/ui_scroll_host.h"
#include "client/scenes/screens.h"
#include "client/scripts/atmosphere.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/creature_fx.h"
#include "client/scripts/projectile_fx.h"
#include "client/ui/ui_kit.h"
#include "engine/app/application.h"
#include "engine/host/host.h"
#include "engine/ui/text_translator.h"

int main(int argc, char** argv) {
    Application::Options options;
    int exit_code = 0;
    if (!Application::parse_args(argc, argv, options, exit_code)) return exit_code;
    Host::instance().set_user_args(options.user_args);

    // Start order matters: a mounted pack must be in place before anything reads data, and the
    // tables before the translation that renames their entries.
    Patcher::run();
    GameData::instance().load();
    Lang::instance().start();
    Atmosphere::pin_from_environment();
    // Controls show their texts through the current language, and again when it changes.
    TextTranslator::set_function([](std::string_view text) { return Lang::instance().t(text); });
    Lang::instance().changed.connect(
        [](std::string) { TextTranslator::notify_language_changed(); });

    ScreenFit::instance().start();
    UiKit::start();
    UiScrollHost::instance().install();
    Screens::install();
    // The actor views strike, shoot and flinch through these effects.
    CombatFx::install_hooks();
    ProjectileFx::install_hooks();
    CreatureFx::install_hooks();

    Application app;
    app.set_fit_rule([](Vec2i physical) { return ScreenFit::instance().scale_for(physical); });
    const int code = app.run(options, [] {
        // The first screen of the road that is there opens; with none, the window stays empty.
        for (std::string_view path : {Account::BOOT_SCENE, Account::LOGIN_SCENE}) {
            if (ScreenRegistry::instance().has(path)) {
                Account::instance().go(std::string(path));
                return;
            }
        }
    });
    // The realtime socket says goodbye with its close frame while the I/O thread still runs.
    Net::reset();
    Host::instance().exec_restart();  // returns only when no restart was asked for
    return code;
}
