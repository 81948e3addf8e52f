/*
 * Builds the window once, listens for the server's corpse pushes, asks for the contents, and
 * refills title, money button and cells from each matching push. Taking something only sends a
 * request; the window changes when the next push arrives. Building needs both the corpse id and a
 * place in the tree, so it is started by open() or enter_tree(), whichever has both first. From
 * close() until the queued free, pushes are ignored.
 */
#include "client/scenes/world/corpse_panel.h"

#include <memory>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/corpse_loot.h"
#include "client/core/text_format.h"
#include "client/scenes/world/corpse_slot.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "client/ui/fit_panel.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"

namespace {

// Out of the grid at once; freed at the end of the frame, since the press that led here may be
// a cell's own.
void empty(Node* grid) {
    std::vector<std::shared_ptr<Node>> gone;
    while (grid->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(grid->remove_child(grid->child(0))));
    // The empty callback only holds the cells: they are freed when it is destroyed. Shared
    // pointers are used because a closure holding unique ones could not be copied.
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
}

}  // namespace

CorpsePanel* CorpsePanel::open(Node* parent, int64_t id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<CorpsePanel>();
    panel->set_name("CorpsePanel");
    panel->corpse_id = id;
    // A parent already on screen has run enter_tree before the id was set.
    if (panel->is_inside_tree()) panel->_build();
    return panel;
}

void CorpsePanel::enter_tree() {
    Control::enter_tree();
    // An id of 0 means that open() has not set it yet and will build by itself. When the parent
    // enters the tree later, the id is there and the building happens here.
    if (corpse_id != 0) _build();
}

void CorpsePanel::_build() {
    // Both ways in may be taken, and the node may enter a tree again; a second run would add
    // another box and connect to the pushes twice.
    if (_built) return;
    _built = true;
    set_theme(UiKit::theme());
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // Only the box takes the pointer: the world around it stays tappable.
    set_mouse_filter(MouseFilter::IGNORE);
    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    centre->set_mouse_filter(MouseFilter::IGNORE);
    auto* box = static_cast<Control*>(centre->add_child(UiKit::panel()));
    box->set_custom_minimum_size({MIN_W, 0});
    box->set_mouse_filter(MouseFilter::STOP);
    auto* col = static_cast<VBoxContainer*>(box->add_child(UiKit::vbox(6)));

    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    _title = static_cast<Label*>(
        head->add_child(UiKit::label(Lang::instance().t("Corpo"), 11, UiKit::GOLD)));
    _title->set_name("CorpseTitle");
    // It carries a player's or creature's name.
    _title->set_auto_translate(false);
    _title->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* close_b = static_cast<Button*>(head->add_child(UiKit::close_button()));
    close_b->pressed.connect(this, [this] { close(); });

    _money = static_cast<Button*>(col->add_child(UiKit::button("")));
    _money->set_name("CorpseMoney");
    _money->set_auto_translate(false);
    _money->set_visible(false);
    _money->pressed.connect(this, [this] { Net::instance().send_corpse_take(corpse_id, 0, true); });

    _grid = col->add<GridContainer>(COLUMNS);
    _grid->set_name("CorpseGrid");
    _grid->set_separation(GAP, GAP);

    Net& net = Net::instance();
    // Connected before the request goes out, and after the title, money button and grid exist, so
    // the answer finds a listener and everything it fills in.
    net.corpse_items.connect(this, [this](const Json& body) { on_corpse_items(body); });
    net.send_corpse_open(corpse_id);
}

void CorpsePanel::on_corpse_items(const Json& body) {
    const CorpseLoot loot(body);
    // Net's signal carries the pushes of any corpse, so the id is compared. A closing window still
    // gets them until it is freed and must not fill itself again.
    if (_closing || !_grid || loot.id() != corpse_id) return;
    if (loot.gone()) {
        close();
        return;
    }
    Lang& lang = Lang::instance();
    _title->set_text(TextFormat::fill(lang.t("Corpo de %s · some em %d min"),
                                      UiKit::printable(loot.name(), 60), loot.minutes_left()));
    const int64_t coins = loot.coins();
    _money->set_visible(coins > 0);
    if (coins > 0)
        _money->set_text(TextFormat::fill(lang.t("Pegar %s"), GameData::format_price(coins)));

    // Each push is taken as the whole contents, not as a change, so all cells are made anew.
    empty(_grid);
    size_t shown = 0;
    for (const Json& row : loot.items()) {
        if (!row.is_object()) continue;
        // Counts only rows that are objects: 120 are shown and the next one ends the loop.
        if (++shown > MAX_ROWS) break;
        auto* slot = _grid->add<CorpseSlot>(corpse_id, row);
        // The cell's callback holds a copy of the id, not the window, so it does not depend on the
        // window still being there.
        const int64_t id = corpse_id;
        slot->on_take = [id](int64_t r) { Net::instance().send_corpse_take(id, r); };
    }
}

void CorpsePanel::close() {
    // Several causes can close the window, such as the button and a "gone" push; only the first
    // queues the free.
    if (_closing) return;
    _closing = true;
    queue_free();
}
