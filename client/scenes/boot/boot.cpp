/*
 * Shows the splash and walks through the start of the game in a fixed order. The constructor lays
 * out background, logo and status line; ready then starts a coroutine that waits in turn for the
 * update check, the opening notes and, if not yet seen, the comic, before it goes to the sign-in
 * screen. The status line is filled only while the check runs and at the final step.
 */
#include "client/scenes/boot/boot.h"

#include <memory>
#include <optional>
#include <string>

#include "client/core/account.h"
#include "client/core/app_update.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/scenes/boot/intro_comic.h"
#include "client/scenes/boot/opening_notes.h"
#include "client/ui/ui_kit.h"
#include "engine/core/signal_wait.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

Boot::Boot() : Control("Boot") {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    add<ColorRect>(SPLASH_BG)->set_anchors_and_offsets_preset(Preset::FULL_RECT);

    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    auto* col = static_cast<VBoxContainer*>(centre->add_child(UiKit::vbox(STATUS_GAP)));
    // Without the logo picture the column holds just the status line.
    if (auto logo = GameData::instance().art("ui", "splash_logo.png")) {
        auto* pic = col->add<TextureRect>(logo);
        pic->set_name("Logo");
        // The picture's own size is ignored so that LOGO_MIN sets the space, and the stretch mode
        // keeps its proportions within it.
        pic->set_ignore_texture_size(true);
        pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        pic->set_texture_filter(TextureFilter::LINEAR);
        pic->set_custom_minimum_size(LOGO_MIN);
    }
    _status = static_cast<Label*>(col->add_child(UiKit::label("", 10, UiKit::MUTED)));
    _status->set_name("Status");
    // Its texts are translated when they are set.
    _status->set_auto_translate(false);
    _status->set_horizontal_alignment(HAlign::CENTER);
}

void Boot::ready() {
    start(_run());
}

Task<void> Boot::_run() {
    // Asked for before the first wait, so the preload is not held back by the update check, the
    // notes or the comic.
    Account::instance().preload_world();

    _status->set_text(Lang::instance().t("Procurando atualizações…"));
    std::optional<PendingDone> update = co_await AppUpdate::check(this);
    // There are two waits: the check may return something still to be finished, and the start goes
    // on only after that is done too. An empty result skips the second wait.
    if (update) {
        _status->set_text("");
        co_await *update;
    }
    _status->set_text("");

    auto* notes = add<OpeningNotes>();
    co_await next_emit(notes->finished);
    // The notes are let go before the comic is added, so the two do not pile up.
    notes->queue_free();

    // The comic is the long part of a start: once it has ended on this device, later starts
    // go straight on (the sign-in screen's "História" still replays it).
    if (!IntroComic::seen()) {
        auto* comic = add<IntroComic>();
        co_await next_emit(comic->finished);
        comic->queue_free();
    }

    _status->set_text(Lang::instance().t("Conectando…"));
    Account::instance().go(std::string(Account::LOGIN_SCENE));
}
