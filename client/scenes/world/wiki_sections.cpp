/*
 * Writes the library's generated sections as rich text out of the game tables. `compose` looks the
 * kind up and calls its builder. The builders keep nothing between calls: they read `GameData`
 * anew, collect lines and join them. They share the helpers at the top, where `entries` and
 * `members` bound what is read from a table and `t` translates. `death` also depends on the
 * reader, through `player_level`.
 */
#include "client/scenes/world/wiki_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// The entries of a list, at most MAX_ENTRIES of them.
std::vector<const Json*> entries(const Json& list) {
    // Anything but an array yields an empty list, so builders can loop without testing first. The
    // pointers lead into the table and serve only while the section is being built.
    std::vector<const Json*> out;
    if (!list.is_array()) return out;
    for (const Json& e : list) {
        if (out.size() >= WikiSections::MAX_ENTRIES) break;
        out.push_back(&e);
    }
    return out;
}

// The members of a record in table order, at most MAX_ENTRIES of them.
std::vector<std::pair<std::string, const Json*>> members(const Json& rec) {
    // Keys are copied, values are pointed to. Anything but an object yields nothing.
    std::vector<std::pair<std::string, const Json*>> out;
    if (!rec.is_object()) return out;
    for (auto it = rec.begin(); it != rec.end(); ++it) {
        if (out.size() >= WikiSections::MAX_ENTRIES) break;
        out.emplace_back(it.key(), &it.value());
    }
    return out;
}

// A flag of the death table: true, or a number other than 0 (the tables give percentages).
bool truthy(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return as_num(v) != 0.0;
    return false;
}

// An id that can name a file inside a folder and sit inside a picture tag.
bool plain_id(std::string_view id) {
    // Without slashes and dots the id cannot lead out of its folder, and without brackets it
    // cannot end the picture tag early.
    if (id.empty() || id.size() > 128) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// An empty result means an attribute without a label, and `professions` then shows the id itself.
std::string_view attr_label(std::string_view id) {
    for (const auto& a : WikiSections::ATTR_NAMES)
        if (a.id == id) return a.text;
    return {};
}

// The branch of the combat table that `attributes`, `death`, `group` and `bands` all read from.
const Json& player_rules() {
    return jobj(GameData::instance().combat, "player");
}

// A number written with a decimal point, as short as it reads back (at most 6 digits).
std::string decimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

// Writes a number as a whole one when it is within a millionth of it, else with a decimal comma:
// 3.0000001 gives "3" and 2.5 gives "2,5". NaN and infinity give "-".
std::string WikiSections::whole(double v) {
    if (!std::isfinite(v)) return "-";
    const double r = std::round(v);
    // The bound of 1e15 keeps the cast well inside int64_t. Larger values go through `decimals`
    // instead.
    if (std::fabs(v - r) < 1e-6 && std::fabs(r) < 1e15) return std::to_string(int64_t(r));
    std::string s = decimals(v);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Turns a gain per point into the points needed for a gain of 1: 0.2 gives 1 / 0.2, shown as "5",
// and 0.3 gives "3,33333".
std::string WikiSections::every(double gain) {
    // Written as a negation so that NaN is caught together with zero and negative gains, before
    // the division.
    if (!(gain > 0)) return "-";
    return whole(1.0 / gain);
}

std::string WikiSections::tenth(double v) {
    if (!std::isfinite(v)) return "0";
    // Rounding comes before the test for a whole number, so 4.96 becomes 49.6, then 50, then 5.0,
    // and is written "5" without a decimal.
    const double r = std::round(v * 10.0) / 10.0;
    if (std::fabs(r - std::round(r)) < 1e-9 && std::fabs(r) < 1e15)
        return std::to_string(int64_t(std::round(r)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

// The level in the live stats comes first, then the one of the account's character. Level 1 is
// assumed when neither holds a number, so the death section can be composed before any stats have
// arrived.
int64_t WikiSections::player_level() {
    const Json& stats = Net::instance().my_stats;
    if (is_number(jget(stats, "level"))) return jint(stats, "level", 1);
    const Json& character = Account::instance().character;
    if (is_number(jget(character, "level"))) return jint(character, "level", 1);
    return 1;
}

std::string WikiSections::compose(std::string_view kind) {
    using Fn = std::string (*)();
    // A new section needs an entry here, and its builder takes no arguments. A kind not listed
    // gives "", which `WikiPanel::body_of` treats as having no section.
    static constexpr std::pair<std::string_view, Fn> BUILDERS[]{
        {"professions", professions},
        {"attributes", attributes},
        {"death", death},
        {"requirements", requirements},
        {"group", group},
        {"bands", bands},
        {"gathering", gathering},
        {"npcs", npcs},
        {"services", services},
        {"abilities", abilities},
    };
    for (const auto& [name, fn] : BUILDERS)
        if (name == kind) return fn();
    return "";
}

std::string WikiSections::professions() {
    const GameData& data = GameData::instance();
    std::vector<std::string> out;
    for (const Json* v : entries(data.vocations)) {
        const std::string id = jstr(*v, "id");
        // Of several stations of one profession the later one is its workshop.
        std::string workshop = "—";
        for (const Json* s : entries(data.stations))
            if (jstr(*s, "profession") == id) workshop = jstr(*s, "name");
        std::vector<std::pair<std::string, double>> weights;
        for (const auto& [attr, w] : members(jobj(*v, "attributes")))
            weights.emplace_back(attr, as_num(*w));
        // Equal weights keep their table order.
        std::stable_sort(weights.begin(), weights.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::vector<std::string> strong;
        // Only the two heaviest attributes are named, or fewer when the profession lists fewer.
        // With weights 1, 3, 2 the second and the third are taken, in that order.
        for (size_t i = 0; i < weights.size() && i < 2; ++i) {
            const std::string_view label = attr_label(weights[i].first);
            if (label.empty()) {
                strong.push_back(weights[i].first);
                continue;
            }
            const std::string shown = t(label);
            // Keeps the translated label up to its first space. When there is none, `find` returns
            // npos and `substr` keeps the whole label.
            strong.push_back(shown.substr(0, shown.find(' ')));
        }
        // The ten placeholders are filled in argument order, colours included, so a translated
        // text has to keep the same placeholders in the same order.
        out.push_back(TextFormat::fill(
            t("[b][color=%s]%s[/color][/b] — %s\n%s\n[color=%s]Vantagem:[/color] %s\n"
              "[color=%s]Oficina:[/color] %s · [color=%s]Mais forte em:[/color] %s"),
            GOLD_HEX, jstr(*v, "name"), jstr(*v, "role"), jstr(*v, "specialization"), MUTED_HEX,
            jstr(*v, "perk"), MUTED_HEX, workshop, MUTED_HEX, join(strong, ", ")));
    }
    return join(out, "\n\n");
}

std::string WikiSections::attributes() {
    const GameData& data = GameData::instance();
    const Json& a = jobj(data.combat, "attributes");
    const Json& per = jobj(a, "per_point");
    const Json& player = player_rules();
    std::vector<std::string> out;
    out.push_back(TextFormat::fill(t("[b]Pontos[/b]: %d na criação e %d a cada nível. Acima de "
                                     "%d pontos num atributo, cada ponto vale metade."),
                                   jint(a, "creation_free"), jint(a, "per_level"),
                                   jint(a, "soft_cap", 100)));
    out.push_back(t("[b]O que cada ponto dá[/b]"));
    // The table stores gains per point. Lines that say "a cada %s pontos" turn the value around
    // with `every`, so a `str_atk` of 0.5 reads as +1 for every 2 points. Lines that state the
    // gain of one point use `whole` on the value as it is.
    out.push_back(TextFormat::fill(
        t("• [b]Força (Str)[/b]: +1 de ataque a cada %s pontos (soma ao ataque da arma corpo a "
          "corpo, do arco e da besta; arma de fogo não usa Força)."),
        every(jnum(per, "str_atk"))));
    out.push_back(
        TextFormat::fill(t("• [b]Vitalidade (Vit)[/b]: +%s de vida."), whole(jnum(per, "vit_hp"))));
    out.push_back(TextFormat::fill(t("• [b]Defesa (Def)[/b]: +1 de defesa a cada %s pontos (soma "
                                     "à armadura e vale também contra tiro)."),
                                   every(jnum(per, "def"))));
    // The text passes through `fill`, so a percent sign that is to be shown is written twice.
    out.push_back(TextFormat::fill(
        t("• [b]Agilidade (Spd)[/b]: +1%% de velocidade de movimento a cada %s pontos; +%s%% de "
          "cadência e recarga de arma de fogo, arco e besta por ponto."),
        every(jnum(per, "spd_move_pct")), whole(jnum(per, "spd_fire_pct"))));
    out.push_back(TextFormat::fill(t("• [b]Inteligência (Int)[/b]: +1%% de XP de perícias e "
                                     "skills, de cash, de loot e de XP de produção a cada %s "
                                     "pontos."),
                                   every(jnum(per, "int_skill_xp_pct"))));
    out.push_back(TextFormat::fill(
        t("[b]Vida[/b]: %d no começo, +%d por nível, mais a Vitalidade. Fora de combate a vida "
          "volta sozinha (%d por segundo, %d s depois do último golpe)."),
        jint(player, "base_hp"), jint(player, "hp_per_level"), jint(player, "regen_per_s"),
        jint(player, "regen_delay_s")));
    out.push_back(TextFormat::fill(t("Errou na distribuição? O [b]Instrutor[/b] do Campo de "
                                     "Treinamento devolve todos os pontos (grátis até o nível "
                                     "%d)."),
                                   jint(data.npcs, "respec_free_until_level")));
    return join(out, "\n");
}

std::string WikiSections::death() {
    struct Band {
        std::string_view id, label, color;
    };
    static constexpr Band BANDS[]{{"verde", "Área verde", "6fbf5a"},
                                  {"amarela", "Área amarela", "e0c050"},
                                  {"vermelha", "Área vermelha", "d86050"},
                                  {"dead_land", "Dead Land", "a080c0"}};
    const Json& d = jobj(player_rules(), "death");
    // The base loss follows the reader's own level, so the same article can show different
    // percentages as the character grows.
    const double base = GameData::instance().death_xp_pct(player_level());
    std::vector<std::string> out;
    out.push_back(t("[b]O que você perde[/b]"));
    for (const Band& b : BANDS) {
        // Without an `xp_mult` the base loss stands unchanged, and without either flag only the
        // money is named as lost.
        const Json& entry = jobj(jobj(d, "bands"), b.id);
        // Losing what one wears means losing the bag too: the wider text wins.
        std::string_view loss = "Perde o dinheiro que carrega.";
        if (truthy(jget(entry, "equipped"))) {
            loss = "Dinheiro, mochila e equipamento vestido ficam no corpo.";
        } else if (truthy(jget(entry, "bag"))) {
            loss = "Dinheiro e mochila ficam no corpo.";
        }
        // The multiplier scales the base before rounding: a base of 8 with an `xp_mult` of 1.5 is
        // shown as 12%.
        out.push_back(TextFormat::fill(t("• [color=%s]%s[/color]: %s%% do XP total (no seu "
                                         "nível), no máximo 1 nível. %s"),
                                       b.color, t(b.label),
                                       tenth(base * jnum(entry, "xp_mult", 1.0)), t(loss)));
    }
    out.push_back(TextFormat::fill(t("• Cada peça equipada perde %d%% da durabilidade máxima."),
                                   jint(d, "durability_pct")));
    // This line is fixed text and does not follow the death table, unlike the durability line
    // before it.
    out.push_back(t("• Com [b]caveira[/b] (PvP) a perda dobra."));
    out.push_back(TextFormat::fill(t("[color=%s]Dica:[/color] antes de ir para zonas de risco, "
                                     "guarde no banco o dinheiro e os itens que não vai usar."),
                                   GOLD_HEX));
    return join(out, "\n");
}

std::string WikiSections::requirements() {
    const Json& req = jget(GameData::instance().item_rules, "equip_requirements");
    // Without the rules there is no section at all, instead of headings with nothing under them.
    if (!req.is_object()) return "";
    const std::vector<const Json*> attr = entries(jarr(req, "attr_by_tier"));
    const std::vector<const Json*> skill = entries(jarr(req, "skill_by_tier"));
    const std::vector<const Json*> rarity = entries(jarr(req, "rarity_extra"));
    std::vector<std::string> out;
    out.push_back(t("[b]Mínimo por tier[/b] (item Comum)"));
    for (size_t i = 0; i < attr.size(); ++i) {
        // A tier the skill list does not reach asks for the first skill level.
        const int64_t s = i < skill.size() ? as_int(*skill[i]) : 1;
        // Tiers count from 1 while the list counts from 0, so the first entry is shown as Tier 1.
        out.push_back(TextFormat::fill(t("• Tier %d: atributo %d, perícia %d"), int64_t(i + 1),
                                       as_int(*attr[i]), s));
    }
    // Entry 0 belongs to the common grade, which the heading above already covers. Entries 1 to 4
    // are read directly, so the line is left out when the list is shorter than five.
    if (rarity.size() >= 5)
        out.push_back(TextFormat::fill(t("A raridade soma: Incomum +%d, Raro +%d, Épico +%d, "
                                         "Lendário +%d (no atributo e na perícia)."),
                                       as_int(*rarity[1]), as_int(*rarity[2]), as_int(*rarity[3]),
                                       as_int(*rarity[4])));
    // Each line is translated by itself, so its exact wording is the key that a translation is
    // looked up by. These lines are fixed and do not change with the rules table.
    for (std::string_view line :
         {"[b]Qual atributo[/b]",
          "• Facas, lâminas, contundentes, machados, lanças, arco e besta: Força.",
          "• Pistola, espingarda, fuzil e precisão: Agilidade.",
          "• Armadura pesada: Vitalidade. Armadura leve: Agilidade. Policial, militar, bombeiro e "
          "escudos: Defesa.",
          "A armadura de profissão (policial, militar, bombeiro) só é vestida pela própria "
          "profissão; a máscara de gás é de todos."})
        out.push_back(t(line));
    return join(out, "\n");
}

std::string WikiSections::group() {
    const Json& g = jobj(player_rules(), "group");
    // An empty record would fill the sentence with meaningless limits, so the section is dropped.
    if (g.empty()) return "";
    return TextFormat::fill(t("Até [b]%d[/b] jogadores. Dividem quem está a até %d tiles de quem "
                              "matou, e o XP total ganha +%d%% por membro extra. O convite vale "
                              "por %d s."),
                            jint(g, "max_members"), jint(g, "share_range_tiles"),
                            jint(g, "xp_bonus_pct_per_member"), jint(g, "invite_s"));
}

std::string WikiSections::bands() {
    const Json& drop = jarr(player_rules(), "bag_drop_bands");
    std::vector<std::string> out;
    for (const auto& [id, band] : members(jobj(GameData::instance().world, "bands"))) {
        const std::string text = jstr(*band, "text");
        const bool pvp = jbool(*band, "pvp");
        std::vector<std::string> notes;
        // The note avoids saying twice what the band's own text says. When the text does not
        // mention PvP, the note states whether there is any. When it does and the band has PvP,
        // only the explanation is added, and otherwise nothing.
        if (text.find("PvP") == std::string::npos) {
            notes.push_back(pvp ? t("com PvP (jogadores podem se atacar)") : "sem PvP");
        } else if (pvp) {
            notes.push_back(t("jogadores podem se atacar"));
        }
        // Whether the bag drops is not part of the band's record: it comes from the player rules,
        // as a list of band ids. Entries that are not strings are passed over.
        const bool drops = std::any_of(drop.begin(), drop.end(),
                                       [&](const Json& b) { return b.is_string() && b == id; });
        notes.push_back(drops ? t("morrer derruba a mochila") : "morrer não derruba a mochila");
        // A band with any other id keeps the gold of the headings.
        std::string_view color = GOLD_HEX;
        if (id == "verde") {
            color = "#5fbf4a";
        } else if (id == "amarela") {
            color = "#e0c93a";
        } else if (id == "vermelha") {
            color = "#e06050";
        }
        out.push_back(TextFormat::fill("[b][color=%s]%s[/color][/b]: %s [color=%s](%s)[/color]",
                                       color, jstr(*band, "name", id), text, MUTED_HEX,
                                       join(notes, ", ")));
    }
    return join(out, "\n\n");
}

std::string WikiSections::gathering() {
    const GameData& data = GameData::instance();
    // Groups by tool, in the order their first kind comes; "" is the bare hand.
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const auto& [kind, entry] : members(jobj(data.gathering, "node_kinds"))) {
        const std::string tool = jstr(*entry, "tool");
        // A linear search over a vector keeps the order of first appearance, which a map sorted by
        // tool id would lose. Kinds A (axe), B (pick), C (axe) give axe: A, C and then pick: B.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == tool; });
        // The iterator is taken from `insert`, because growing the vector may invalidate the
        // earlier one.
        if (it == groups.end()) it = groups.insert(groups.end(), {tool, {}});
        it->second.push_back(jstr(*entry, "name", kind));
    }
    std::vector<std::string> out;
    out.push_back(t("[b]O que coletar e com quê[/b]"));
    for (const auto& [tool, kinds] : groups) {
        // A tool without a name in the item table is shown by its id.
        const std::string label =
            tool.empty() ? "à mão (sem ferramenta)" : jstr(data.item(tool), "name", tool);
        out.push_back(TextFormat::fill("• [b]%s[/b]: %s", label, join(kinds, ", ")));
    }
    out.push_back(
        t("A ferramenta vai na mão direita. Ferramentas de tier maior coletam os "
          "pontos mais difíceis (veios fundos da mina, cristais)."));
    return join(out, "\n");
}

std::string WikiSections::npcs() {
    const GameData& data = GameData::instance();
    std::vector<std::string> out;
    for (const auto& [kind, entry] : members(jobj(data.npcs, "kinds"))) {
        std::vector<std::string> actions;
        for (const Json* a : entries(jarr(*entry, "actions"))) {
            // An action may be a bare id or a record that carries one.
            const std::string id = a->is_string() ? a->get<std::string>() : jstr(*a, "id");
            // A view of `id`, replaced by the known action's text when there is one. An unknown
            // action is therefore shown by its id, and `id` has to outlive the call to `t` below.
            std::string_view shown = id;
            for (const auto& known : NPC_ACTIONS)
                if (known.id == id) shown = known.text;
            actions.push_back(t(shown));
        }
        // A kind without actions has nothing to tell and gets no line.
        if (actions.empty()) continue;
        out.push_back(
            TextFormat::fill("• [b]%s[/b]: %s.", jstr(*entry, "title", kind), join(actions, ", ")));
    }
    std::string text = join(out, "\n");
    const std::vector<const Json*> guide = entries(jarr(data.npcs, "guide"));
    // The heading of the buildings is added only when the guide has entries to put under it.
    if (!guide.empty()) {
        std::vector<std::string> lines;
        for (const Json* g : guide)
            lines.push_back("• " + jstr(*g, "text"));
        text += t("\n\n[b]Prédios[/b]\n");
        text += join(lines, "\n");
    }
    return text;
}

// Lists the paid services with prices taken from the NPC table, with one line for each blessing
// found there. The level up to which redistribution is free comes from the same key that
// `attributes` reads, so the two sections agree.
std::string WikiSections::services() {
    const Json& npcs = GameData::instance().npcs;
    auto price = [](int64_t v) { return GameData::format_price(v); };
    std::vector<std::string> out;
    out.push_back(TextFormat::fill(t("• [b]Médico[/b] (Hospital): enche a vida por %s a cada "
                                     "ponto que falta (mínimo %s)."),
                                   price(jint(npcs, "heal_coins_per_hp")),
                                   price(jint(npcs, "heal_min_coins"))));
    for (const Json* b : entries(jarr(npcs, "blessings")))
        out.push_back(TextFormat::fill(t("• [b]%s[/b] (Sacerdote, Templo): +%d%% por %d min, %s."),
                                       jstr(*b, "name"), jint(*b, "pct"), jint(*b, "minutes"),
                                       price(jint(*b, "price_coins"))));
    out.push_back(TextFormat::fill(t("• [b]Instrutor[/b] (Campo de Treinamento): redistribui os "
                                     "pontos de atributo; grátis até o nível %d, depois %s por "
                                     "nível."),
                                   jint(npcs, "respec_free_until_level"),
                                   price(jint(npcs, "respec_coins_per_level"))));
    out.push_back(t("Uma bênção de cada tipo por vez; comprar de novo renova o tempo."));
    return join(out, "\n");
}

std::string WikiSections::abilities() {
    const GameData& data = GameData::instance();
    const Json& by_vocation = jobj(data.abilities, "professions");
    std::vector<std::string> out;
    // The vocations table sets the order and the names. Abilities filed under an id that is not
    // among the vocations are not shown.
    for (const Json* v : entries(data.vocations)) {
        const std::vector<const Json*> list = entries(jarr(by_vocation, jstr(*v, "id")));
        if (list.empty()) continue;
        out.push_back(
            TextFormat::fill("[b][color=%s]%s[/color][/b]", GOLD_HEX, t(jstr(*v, "name"))));
        for (const Json* a : list) {
            const std::string id = jstr(*a, "id");
            std::string icon;
            // The picture tag is written only for a plain id whose file exists, so an ability
            // without an icon shows just its text.
            if (plain_id(id)) {
                const std::string path = std::string(ABILITY_ICON_DIR) + id + ".png";
                // The tag brings its own trailing space, so a line without an icon does not start
                // with a gap.
                if (Vfs::instance().data_exists(path)) icon = "[img=18]" + path + "[/img] ";
            }
            out.push_back(TextFormat::fill(t("%s[b]%s[/b] [color=%s](nível %d)[/color] — %s"), icon,
                                           t(jstr(*a, "name")), MUTED_HEX, jint(*a, "level", 1),
                                           t(jstr(*a, "text"))));
        }
        // Joined with line breaks, this empty entry becomes the blank line between two
        // professions.
        out.push_back("");
    }
    return join(out, "\n");
}
