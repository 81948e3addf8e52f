/*
 * Builds the world node of one NPC from its zone record: a dressed character or a picture, a name
 * above it and, on request, a bobbing mark. create() settles the look, adds the figure or the
 * sprite, then the label, and only then lets update_story pick the picture, since that also moves
 * the label. For an NPC with a picture, update_story must run again when the story moves on, to
 * switch between its lit and unlit art. If no picture can be had, a character made from the stored
 * look takes its place until one arrives.
 */
#include "client/scenes/world/npc_view.h"

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/story_record.h"
#include "client/core/text_format.h"
#include "client/scripts/character_sprite.h"
#include "engine/core/string_hash.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/ui/label.h"

namespace {

// The label box is shifted left by half this width, so it spans -60 to 60 and its centred text
// sits over the node's origin.
constexpr float LABEL_WIDTH = 120.0f;
// Height of the name over a character; update_story replaces it for a picture, whose height
// varies.
constexpr float LABEL_TOP = -45.0f;
constexpr float FIGURE_LIFT = -10.0f;
// A finished story counts as past every step.
constexpr int64_t PAST_EVERY_STEP = int64_t(1) << 30;

const Json& costume_table() {
    return GameData::instance().costumes;
}

// Professions that say nothing about the NPC's dress: the costume comes from its kind.
bool plain_profession(const std::string& p) {
    return p.empty() || p == "materia_prima" || p == "materiais";
}

}  // namespace

// Derives the look from the id alone, so the same NPC looks the same each time without storing
// anything. Hair, shirt and pants divide the hash by different numbers before taking the
// remainder, so they do not change in step: a hash of 100 gives hair 33 % 6 = 3, shirt 14 % 8 = 6
// and pants 9 % 6 = 3.
Json NpcView::hashed_look(std::string_view id) {
    const uint64_t h = StringHash::of(id);
    Json look = Json::object();
    look["sex"] = int64_t(h % 2);
    look["skin"] = int64_t(h % 4);
    look["hair"] = int64_t((h / 3) % 6);
    look["shirt"] = int64_t((h / 7) % 8);
    look["pants"] = int64_t((h / 11) % 6);
    look["npc"] = true;
    return look;
}

// Changes the look in place and returns the matching entries as pointers into the costume table,
// which stay valid only as long as that table is not changed. Without a match the look keeps its
// hashed clothes and gets no vocation.
std::vector<const Json*> NpcView::wear_costume(Json& look, std::string_view vocation) {
    std::vector<const Json*> matched;
    if (vocation.empty()) return matched;
    for (const Json& c : jarr(costume_table(), "costumes")) {
        if (!c.is_object() || jstr(c, "vocation") != vocation) continue;
        look["vocation"] = std::string(vocation);
        const Json& suggest = jobj(c, "suggest");
        for (const char* part : {"shirt", "pants"}) {
            // Only a numeric suggestion replaces a part; otherwise the earlier value stays.
            if (is_number(jget(suggest, part))) look[part] = jint(suggest, part);
        }
        matched.push_back(&c);
    }
    return matched;
}

std::unique_ptr<Label> NpcView::overhead_label(std::string text, Color color) {
    auto label = std::make_unique<Label>(std::move(text));
    label->set_name("Nome");
    label->set_auto_translate(false);
    label->set_font_size(7);
    label->set_color(color);
    label->set_outline(3, OUTLINE_COLOR);
    label->set_horizontal_alignment(HAlign::CENTER);
    label->set_custom_minimum_size({LABEL_WIDTH, 0});
    // Names stay as they are while a crowd walks: each is one quad instead of one per glyph.
    label->set_drawn_as_picture(true);
    label->set_position({-LABEL_WIDTH / 2, LABEL_TOP});
    return label;
}

// Layers the sources from weakest to strongest. For the dress these are the hash, the table entry
// for the kind, a telling profession, and the record's own costume. For the sex they are the hash,
// the costume's own value, the value for the kind, and the record's.
Json NpcView::look_for(const ZoneNpc& data) {
    Json look = hashed_look(data.id);
    if (data.sex >= 0) look["sex"] = data.sex;

    std::string vocation = data.profession;
    if (plain_profession(vocation)) {
        // A kind "delegado" without a profession looks up "delegado"; with the profession
        // "materiais" it looks up "delegado_materiais".
        const std::string key = data.profession.empty()
                                    ? data.kind
                                    : TextFormat::fill("%s_%s", data.kind, data.profession);
        vocation = jstr(jobj(costume_table(), "npc_costumes"), key);
    }
    if (!data.costume.empty()) vocation = data.costume;
    const Json& kind_sex = jget(jobj(costume_table(), "npc_kind_sex"), data.kind);
    for (const Json* c : wear_costume(look, vocation)) {
        // The loop's range call has already dressed the look, so this skips only the sex. The
        // tables can set the sex only when a costume matched, because that happens inside this
        // loop.
        if (data.sex >= 0) continue;
        if (is_number(kind_sex)) {
            look["sex"] = as_int(kind_sex);
        } else if (is_number(jget(*c, "npc_sex"))) {
            look["sex"] = jint(*c, "npc_sex");
        }
    }
    return look;
}

std::unique_ptr<NpcView> NpcView::create(const ZoneNpc& data) {
    auto view = std::make_unique<NpcView>();
    // The record is copied first because _set_label_text reads the name from it further down.
    view->_info = data;
    view->tile = data.tile;
    view->set_name("Npc_" + data.id);

    const Json look = look_for(data);
    view->_look = look;

    const Json& kind = GameData::instance().npc_kind(data.kind);
    view->_art_stem = jstr(kind, "art");
    if (!view->_art_stem.empty()) {
        view->_lit_after = jstr(kind, "lit_after");
        view->_art = view->add<Sprite>();
        view->_art->set_name("Arte");
        view->_art->set_centered(true);
        view->_art->set_texture_filter(TextureFilter::NEAREST);
    } else {
        auto figure = CharacterSprite::create(look);
        figure->set_position({0, FIGURE_LIFT});
        // The plain pointer is taken before ownership passes to the tree; it stays usable while
        // the figure is a child of this node.
        view->_figure = figure.get();
        view->add_child(std::move(figure));
    }

    // A kind with at least one action gets the service colour for its name, so players can tell it
    // from one that only talks.
    const bool services = !jarr(kind, "actions").empty();
    view->_label = static_cast<Label*>(
        view->add_child(overhead_label("", services ? SERVICE_COLOR : PLAIN_COLOR)));
    view->_set_label_text();
    // The picture's height places the label, so the picture is chosen once the label exists.
    if (view->_art) view->update_story(Net::instance().story);

    // The node stands at the centre of its tile: column 3 lands three and a half tiles from the
    // left edge.
    view->set_position(
        {float(data.tile.x * TILE + TILE / 2), float(data.tile.y * TILE + TILE / 2)});
    return view;
}

void NpcView::ready() {
    Lang::instance().changed.connect(this, [this](const std::string&) { _set_label_text(); });
}

void NpcView::_set_label_text() {
    if (!_label) return;
    // The record keeps the untranslated label, so a language change can translate it afresh; an
    // empty one reads as "Mercador".
    _label->set_text(Lang::instance().server(_info.label.empty() ? "Mercador" : _info.label));
}

void NpcView::update_story(const Json& story) {
    if (!_art) return;
    // -1 means that no step lights this NPC, either because its kind names none or because the id
    // is not in the story; it then stays unlit.
    int64_t idx = -1;
    if (!_lit_after.empty()) {
        const std::vector<Json*> steps = GameData::instance().story_steps();
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] && jstr(*steps[i], "id") == _lit_after) idx = int64_t(i);
        }
    }
    const StoryRecord rec(story);
    const int64_t s = rec.done_present() ? PAST_EVERY_STEP : rec.step();
    // The step must be passed, not just reached: with the lighting step at position 4, a player on
    // step 4 sees it unlit and on step 5 lit.
    const bool lit = idx >= 0 && s > idx;
    const std::string file = _art_stem + (lit ? "_aceso.png" : "_apagado.png");
    auto picture = GameData::instance().art(STORY_ART, file);
    if (!picture) {
        // Without any picture the NPC would be a name over nothing: until a picture comes, it
        // stands as the figure its look gives it.
        if (!_art_file.empty() || _figure) return;
        auto figure = CharacterSprite::create(_look);
        figure->set_position({0, FIGURE_LIFT});
        _figure = figure.get();
        add_child(std::move(figure));
        return;
    }
    if (_figure) {
        remove_child(_figure).reset();
        _figure = nullptr;
    }
    _art_file = file;
    // The height has to be read before the picture is moved into the sprite.
    const float h = float(picture->height());
    _art->set_texture(std::move(picture));
    // The sprite is centred, so this keeps its bottom edge at 16 whatever its height. At a height
    // of 64 the centre is at -16 and the top at -48; the label then starts at -60, 12 above the
    // picture.
    _art->set_position({0, 16 - h / 2});
    if (_label) _label->set_position({-LABEL_WIDTH / 2, 4 - h});
}

// An empty text removes the mark. Otherwise the label and its movement are made once, and later
// calls change only the text, so the bobbing goes on without a jump.
void NpcView::set_mark(const std::string& mark) {
    if (mark.empty()) {
        // The tween is stopped before the label is destroyed, because its steps move the label
        // through a plain pointer.
        if (_bob) _bob->kill();
        _bob.reset();
        if (_mark) remove_child(_mark).reset();
        _mark = nullptr;
        return;
    }
    if (!_mark) {
        auto label = std::make_unique<Label>();
        label->set_name("Marca");
        label->set_auto_translate(false);
        label->set_font_size(16);
        label->set_color(MARK_COLOR);
        label->set_outline(5, OUTLINE_COLOR);
        label->set_horizontal_alignment(HAlign::CENTER);
        label->set_custom_minimum_size({MARK_WIDTH, 0});
        label->set_position({-MARK_WIDTH / 2, MARK_TOP});
        _mark = static_cast<Label*>(add_child(std::move(label)));
        Label* m = _mark;
        auto place = [m](float y) { m->set_position({-MARK_WIDTH / 2, y}); };
        _bob = Tween::create(this);
        _bob->set_loops(0);
        // The two legs go from MARK_TOP to MARK_LOW_TOP and back, so a round ends where the next
        // one starts.
        _bob->tween_method<float>(place, MARK_TOP, MARK_LOW_TOP, MARK_BOB_SEC)
            .set_ease(Ease::SINE_IN_OUT);
        _bob->tween_method<float>(place, MARK_LOW_TOP, MARK_TOP, MARK_BOB_SEC)
            .set_ease(Ease::SINE_IN_OUT);
    }
    _mark->set_text(mark);
}
