/*
 * Runs the screen where a new character gets its look and its name. The constructor takes over the
 * draft kept in Account, `_build` makes the widgets, and `_refresh` brings the preview and option
 * labels in line with `_appearance`; each step uses what the one before it set. The arrows call
 * `step`, which changes one index and refreshes. The primary button starts `_check_name`, which
 * asks the server and, on success, stores the name and look as the new draft and goes on to the
 * city scene.
 */
#include "client/scenes/create/create_character.h"

#include <algorithm>
#include <memory>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/profession_panel.h"
#include "client/scripts/appearance_palette.h"
#include "client/scripts/character_sprite.h"
#include "client/ui/ui_kit.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr int64_t DEFAULT_MIN_LENGTH = 3;
constexpr int64_t DEFAULT_MAX_LENGTH = 16;
// The longest name field the rules may ask for.
constexpr int64_t LONGEST_FIELD = 64;

// Frame 0 of a strip's animation as a picture of its own (sharing the strip's texture).
std::shared_ptr<Texture> first_frame(const SpriteFrames& frames, const std::string& anim) {
    const SpriteFrames::Animation* a = frames.animation(anim);
    // Null covers three cases: no such animation, an animation without frames, and a first frame
    // without a texture.
    if (!a || a->frames.empty() || !a->frames.front().texture) return nullptr;
    const SpriteFrames::Frame& f = a->frames.front();
    // The frame's region counts from the corner of its strip, and the strip has its own place on a
    // page, so the two offsets are added. A strip at (64, 0) with a 32 by 32 frame at (32, 0)
    // gives a cut at (96, 0) of the same size.
    const Rect2i page = f.texture->page_rect();
    const Rect2i cut{page.x + int(f.region.position.x), page.y + int(f.region.position.y),
                     int(f.region.size.x), int(f.region.size.y)};
    return std::make_shared<Texture>(f.texture->page_ptr(), cut);
}

}  // namespace

CreateCharacter::CreateCharacter() {
    set_name("CreateCharacter");
    set_theme(UiKit::theme());
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // The starting look. The draft is laid over it, so a part missing from the draft keeps its
    // number from here.
    _appearance = Json{{"sex", 0}, {"skin", 1}, {"hair", 0}, {"shirt", 0}, {"pants", 0}};
    const Json& drafted = jget(Account::instance().draft, "appearance");
    if (drafted.is_object()) {
        for (auto it = drafted.begin(); it != drafted.end(); ++it) {
            // Entries that are not numbers are passed over, so that the option indices remain
            // integers.
            if (is_number(it.value())) _appearance[it.key()] = as_int(it.value());
        }
    }
    // Has to be set before `_build`, which shows a non-empty name as a fixed label and otherwise
    // makes an editable field.
    _fixed_text = jstr(Account::instance().draft, "name");
    _build();
    _refresh();
}

void CreateCharacter::_build() {
    UiKit::background(this);
    auto* margin = add<MarginContainer>();
    margin->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    margin->set_margin_all(12);
    auto* columns = static_cast<HBoxContainer*>(margin->add_child(UiKit::hbox(12)));

    // Left: the look.
    auto* left = static_cast<VBoxContainer*>(columns->add_child(UiKit::vbox(6)));
    left->set_custom_minimum_size({200, 0});
    left->add_child(UiKit::label("Criar personagem", 14, UiKit::GOLD));
    auto* frame = left->add<PanelContainer>();
    // With a scale of 4 this comes to 128, the least width and height of the preview.
    const float side = float(32 * PREVIEW_SCALE);
    _preview = frame->add<TextureRect>();
    _preview->set_name("Preview");
    _preview->set_custom_minimum_size({side, side});
    _preview->set_ignore_texture_size(true);
    _preview->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    _preview->set_texture_filter(TextureFilter::NEAREST);
    for (std::string_view part : AppearancePalette::CHOICES) {
        auto* line = static_cast<HBoxContainer*>(left->add_child(UiKit::hbox(6)));
        std::string caption;
        // A choice without an entry in LABELS still gets its row, only with an empty caption.
        for (const PartLabel& l : LABELS) {
            if (l.part == part) caption = std::string(l.caption);
        }
        auto* cap = static_cast<Label*>(line->add_child(UiKit::label(caption, 10, UiKit::MUTED)));
        cap->set_custom_minimum_size({44, 0});
        cap->set_v_size_flags(SIZE_SHRINK_CENTER);
        // An owned copy: the selector's callback runs long after this loop has ended.
        const std::string key(part);
        UiKit::Selector sel = UiKit::selector([this, key](int d) { step(key, d); });
        // Everything that goes through `sel.row` has to happen before the row is moved into `line`
        // below.
        sel.row->set_h_size_flags(SIZE_EXPAND_FILL);
        // Named, so that a drive script can reach the arrows (they show only an icon).
        sel.row->child(0)->set_name("Prev_" + key);
        sel.row->child(2)->set_name("Next_" + key);
        // Option names are the appearance table's Portuguese words: translated on display.
        sel.value->set_vertical_alignment(VAlign::CENTER);
        _values[key] = sel.value;
        line->add_child(std::move(sel.row));
        line->set_name("Row_" + key);
        _rows[key] = line;
    }

    // Right: the name, what the character starts as, and the way on.
    auto* right = static_cast<VBoxContainer*>(columns->add_child(UiKit::vbox(6)));
    right->set_h_size_flags(SIZE_EXPAND_FILL);
    right->add_child(UiKit::label("Nome", 10, UiKit::MUTED));
    // A box of its own holds the name's place in the column, so `_make_field` can swap the label
    // for a field without moving it below the other widgets.
    _name_box = static_cast<VBoxContainer*>(right->add_child(UiKit::vbox(0)));
    if (_fixed_text.empty()) {
        _make_field("");
    } else {
        _fixed = static_cast<Label*>(_name_box->add_child(UiKit::label(_fixed_text, 12)));
        _fixed->set_name("FixedName");
        // A player's name is not a phrase to look up in the translations.
        _fixed->set_auto_translate(false);
    }

    auto* info = right->add<PanelContainer>();
    info->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* text = static_cast<VBoxContainer*>(info->add_child(UiKit::vbox(6)));
    text->add_child(UiKit::label("Você começa como sobrevivente", 11, UiKit::GOLD));
    text->add_child(UiKit::wrapped(
        "O mar te levou até uma ilha, de roupas rasgadas e sem nada. Lá você aprende a se virar "
        "com as habilidades básicas.",
        9, UiKit::TEXT));
    text->add_child(UiKit::wrapped(
        "Quando chegar à cidade, o Guia vai te receber e explicar cada profissão. É com ele que "
        "você escolhe a sua.",
        9, UiKit::TEXT));

    _error = static_cast<Label*>(right->add_child(UiKit::wrapped("", 9, UiKit::RED)));
    _error->set_name("Error");
    _error->set_auto_translate(false);

    _next = static_cast<Button*>(
        right->add_child(UiKit::primary_button("Próximo  \u203a  escolher cidade")));
    _next->pressed.connect(this, [this] { start(_check_name()); });
    _back = static_cast<Button*>(right->add_child(UiKit::button("Voltar")));
    _back->pressed.connect(this, [this] {
        Account& account = Account::instance();
        // An account without a character would be routed straight back here by the sign-in
        // screen: for it "Voltar" signs out, so that the player reaches the sign-in itself.
        if (!account.holds_characters) {
            start(account.log_out());
            return;
        }
        // Login looks at this flag while it is being built: if there is still a session, it routes
        // the player again without asking for a new sign-in.
        account.reopen_select = true;
        account.go(std::string(Account::LOGIN_SCENE));
    });
}

// Used by `_build` when there is no name to keep and by `_check_name` when a fixed name was
// refused. `_fixed` is cleared along with its label, because `_check_name` takes the name from the
// field only while that pointer is null.
void CreateCharacter::_make_field(const std::string& text) {
    if (_fixed) {
        _name_box->remove_child(_fixed).reset();
        _fixed = nullptr;
    }
    const Json& rules = jobj(GameData::instance().character_rules, "name");
    const int64_t shortest = jint(rules, "min_length", DEFAULT_MIN_LENGTH);
    // Kept between 1 and 64, which also makes the cast to `size_t` below sound: a rule of 100
    // gives 64, and 0 or a negative number gives 1.
    const int64_t longest =
        std::clamp<int64_t>(jint(rules, "max_length", DEFAULT_MAX_LENGTH), 1, LONGEST_FIELD);
    // The pattern is translated first and filled in afterwards, since the finished text with its
    // numbers is not the phrase the translations know. Automatic translation is switched off for
    // the same reason.
    auto field = UiKit::line_edit(
        TextFormat::fill(Lang::instance().t("de %d a %d letras"), shortest, longest));
    field->set_name("NameField");
    field->set_auto_translate(false);
    field->set_max_length(size_t(longest));
    field->set_text(text);
    _field = static_cast<LineEdit*>(_name_box->add_child(std::move(field)));
}

// The map's transparent comparator finds a `string_view` without building a string. An unknown
// part gives null.
Control* CreateCharacter::row(std::string_view part) const {
    auto it = _rows.find(part);
    return it == _rows.end() ? nullptr : it->second;
}

Label* CreateCharacter::option_label(std::string_view part) const {
    auto it = _values.find(part);
    return it == _values.end() ? nullptr : it->second;
}

void CreateCharacter::step(std::string_view part, int delta) {
    const int count = AppearancePalette::option_count(part);
    if (count > 0) {
        const int64_t index = jint(_appearance, part, 0);
        // C++ keeps the sign of the left operand in `%`, so the count is added before the second
        // remainder. With 5 options, index 0 and delta -1 this is (-1 + 5) % 5 = 4; index 4 and
        // delta +1 gives 0.
        const int64_t next = ((index + delta) % count + count) % count;
        _appearance[std::string(part)] = next;
    }
    _refresh();
}

void CreateCharacter::_refresh() {
    // Worked on as a copy, so that the vocation added for the costume lookup does not end up in
    // the draft.
    Json look = _appearance;
    look["vocation"] = ProfessionPanel::survivor_id();
    const Json costume = CharacterSprite::costume_of(look);
    // Only index 1 means female; any other value falls to male.
    const std::string sex = jint(_appearance, "sex", 0) == 1 ? "female" : "male";
    auto frames = CharacterSprite::frames_for(costume, sex);
    const bool hires = CharacterSprite::_is_hires(*frames);
    if (hires) {
        _preview->set_texture(first_frame(*frames, "idle_south"));
        // Clears the palette material that an earlier refresh may have set, as stepping the sex
        // can switch between the two kinds of picture.
        _preview->set_material(nullptr);
    } else {
        // The file name joins costume and sex, for example "survivor_male.png" when the costume
        // names no file. Without such a picture the palette's own sprite is used; the material is
        // applied either way.
        auto portrait = GameData::instance().art(
            "chars", jstr(costume, "file", "survivor") + "_" + sex + ".png");
        _preview->set_texture(portrait ? portrait : AppearancePalette::sprite_for(_appearance));
        _preview->set_material(AppearancePalette::material_for(_appearance));
    }
    // With a hires picture only the sex row is offered. The hidden parts keep their indices and
    // still go into the draft.
    for (const auto& [part, line] : _rows)
        line->set_visible(part == "sex" || !hires);
    for (const auto& [part, label] : _values)
        label->set_text(AppearancePalette::option_name(part, jint(_appearance, part, 0)));
}

void CreateCharacter::_show_error(const std::string& text) {
    _error->set_text(text);
}

// Sends the name, fixed or typed, and either moves on or leaves the player here with an error. The
// name is read before the wait, so later typing does not change what was asked.
Task<void> CreateCharacter::_check_name() {
    const bool fixed = _fixed != nullptr;
    const std::string name = fixed ? _fixed_text : (_field ? _field->text() : std::string());
    _next->set_disabled(true);
    _show_error("");
    Json body = Json::object();
    body["name"] = name;
    Json reply = co_await Net::instance().call_rpc("check_name", body);
    _next->set_disabled(false);
    const Json& accepted = jget(reply, "name");
    // The draft needs the name in the server's own form: a success without it cannot go on.
    const bool usable = accepted.is_string() && !accepted.get_ref<const std::string&>().empty();
    // Three outcomes end here: a refusal with the server's text, which is shown as it is, a
    // refusal without text, and a success without a usable name. The last two show the general
    // message.
    if (!jbool(reply, "ok") || !usable) {
        const std::string error = jbool(reply, "ok") ? "" : jstr(reply, "error");
        _show_error(error.empty() ? Lang::instance().t("Não foi possível conferir o nome.")
                                  : error);
        // A refused fixed name becomes editable, with the old text as a start; the next check then
        // reads the field.
        if (fixed) _make_field(name);
        co_return;
    }
    // Replaces the old draft as a whole. If this screen is built again from it, the accepted name
    // appears as fixed and the look is restored.
    Json draft = Json::object();
    draft["name"] = accepted;
    draft["appearance"] = _appearance;
    Account::instance().draft = draft;
    Account::instance().go(std::string(Account::CITY_SCENE));
}
