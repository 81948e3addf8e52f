/*
 * Turns a drag that ends over the play area into a request to the server. The drag signals of
 * UiRoot switch the mouse filter, drop_data finds the tile and chooses between a ground move, an
 * immediate drop and the quantity prompt, and the prompt's answer sends the drop later. The prompt
 * hangs under the scene root instead of under this control, so _prompt_layer may be used only
 * after the weak _prompt_life shows that the layer still exists.
 */
#include "client/scripts/ground_drop.h"

#include <string>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/qty_prompt.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/ui_root.h"

GroundDrop::GroundDrop() {
    set_name("GroundDrop");
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_mouse_filter(MouseFilter::IGNORE);
    // The pointer is caught only while something that may go to the ground is being dragged.
    UiRoot& ui = UiRoot::instance();
    ui.drag_began.connect(this, [this](const Json& data) {
        set_mouse_filter(accepts(data) ? MouseFilter::STOP : MouseFilter::IGNORE);
    });
    ui.drag_ended.connect(this, [this](bool) { set_mouse_filter(MouseFilter::IGNORE); });
}

GroundDrop::~GroundDrop() {
    // A prompt left open when the world goes away must not drop anything afterwards.
    if (!_prompt_life.expired() && _prompt_layer) _prompt_layer->queue_free();
}

bool GroundDrop::accepts(const Json& data) {
    if (!data.is_object()) return false;
    const Json& from = jget(data, "from");
    // "ground" is accepted without a look at inv_id or category, and other named sources are
    // refused. A null or empty source goes on to the bag test below.
    if (!from.is_null()) {
        if (!from.is_string()) return false;
        const std::string& f = from.get_ref<const std::string&>();
        if (f == "ground") return true;
        if (!f.empty()) return false;
    }
    return jhas(data, "inv_id") && jstr(data, "category") != "quest";
}

bool GroundDrop::can_drop_data(Vec2, const Json& data) {
    return tile_at != nullptr && accepts(data);
}

void GroundDrop::drop_data(Vec2 at, const Json& data) {
    if (!can_drop_data(at, data)) return;
    // The tile is fixed here, at the moment of the drop, so a prompt answered later still drops on
    // it.
    const Vec2i tile = tile_at(screen_transform().xform(at));
    Net& net = Net::instance();
    if (jstr(data, "from") == "ground") {
        net.send_ground_move(jint(data, "id"), tile);
        return;
    }
    const int64_t inv_id = jint(data, "inv_id");
    // A row that has gone by now counts as a single item.
    int64_t n = 1;
    if (net.inventory.is_array()) {
        for (const Json& row : net.inventory) {
            if (row.is_object() && jint(row, "id", -1) == inv_id) {
                n = jint(row, "qty", 1);
                break;
            }
        }
    }
    if (n <= 1) {
        net.send_ground_drop(inv_id, tile);
        return;
    }
    _ask_quantity(data, tile, n);
}

void GroundDrop::_ask_quantity(const Json& data, Vec2i tile, int64_t max_qty) {
    if (!_prompt_life.expired() && _prompt_layer) _prompt_layer->queue_free();
    Node* root = SceneTree::instance().root();
    if (!root) return;
    auto* layer = root->add<CanvasLayer>(PROMPT_LAYER);
    layer->set_name("GroundDropPrompt");
    auto* holder = layer->add<Control>();
    holder->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    holder->set_mouse_filter(MouseFilter::IGNORE);

    const std::string item_id = jstr(data, "item_id");
    const std::string name = jstr(GameData::instance().item(item_id), "name", item_id);
    const Lang& lang = Lang::instance();
    // Copied out because data is only a reference and the prompt's callback may run after this
    // function has returned.
    const int64_t inv_id = jint(data, "inv_id");
    _prompt = QtyPrompt::ask(holder, TextFormat::fill(lang.t("Jogar no chão: %s"), name), item_id,
                             max_qty, lang.t_in("item", "Jogar"), [inv_id, tile](int64_t qty) {
                                 Net::instance().send_ground_drop(inv_id, tile, qty);
                             });
    _prompt_layer = layer;
    _prompt_life = layer->lifetime().watch();
    // However the prompt goes away, its layer goes with it.
    _prompt->tree_exiting.connect(layer, [this, self = lifetime().watch(), layer] {
        // Expiry is tested first, since _prompt_layer is read through this. The layer comparison
        // covers a replaced prompt: if layer A gives way to B and A's prompt leaves the tree
        // afterwards, the fields already describe B and must stay.
        if (!self.expired() && _prompt_layer == layer) {
            _prompt = nullptr;
            _prompt_layer = nullptr;
        }
        layer->queue_free();
    });
}
