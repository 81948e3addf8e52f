#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The library's generated sections: texts in the rich-text markup, composed from the shared
// data tables at the moment they are asked for, so that the figures a player reads (death
// losses at their level, attribute gains, prices, requirement levels) are the tables' own.
// Nothing is kept between calls: a new language or level shows in the next composition. The
// tables are data files and may be short or oddly shaped; a short list leaves its line out and
// a missing number counts as 0 unless a default is named. Class-level only; main thread.
class WikiSections {
  public:
    WikiSections() = delete;

    static constexpr std::string_view GOLD_HEX = "#e0a93a";
    static constexpr std::string_view MUTED_HEX = "#97938a";
    // Where an ability's icon lies in the data folder: this folder, the id, ".png".
    static constexpr std::string_view ABILITY_ICON_DIR = "client/assets/ui/abilities/";
    // The most entries any one list of a table contributes, so that a huge table cannot make
    // a text without end.
    static constexpr size_t MAX_ENTRIES = 256;

    struct Named {
        std::string_view id;
        std::string_view text;
    };
    // What each NPC service does, for the "npcs" section.
    static constexpr auto NPC_ACTIONS = std::to_array<Named>({
        {"shop", "loja de itens básicos"},
        {"auction", "leilão entre jogadores"},
        {"market", "compra e venda imediata entre jogadores"},
        {"bank", "banco (guardar e sacar dinheiro)"},
        {"storage", "armazém de itens"},
        {"missions", "missões por nível"},
        {"heal", "cura a vida"},
        {"bless", "bênçãos (bônus por 30 min)"},
        {"respec", "redistribui os pontos de atributo"},
        {"repair", "conserta armas, armaduras e ferramentas"},
        {"city", "obras e doações da cidade"},
        {"guide", "mostra onde fica cada serviço"},
    });
    static constexpr auto ATTR_NAMES = std::to_array<Named>({
        {"str", "Força (Str)"},
        {"vit", "Vitalidade (Vit)"},
        {"def", "Defesa (Def)"},
        {"spd", "Agilidade (Spd)"},
        {"int", "Inteligência (Int)"},
    });
    // The generated kinds, in the order the library lists them.
    static constexpr std::array<std::string_view, 10> KINDS{
        "professions", "attributes", "death", "requirements", "group",
        "bands",       "gathering",  "npcs",  "services",     "abilities"};

    // The section of a kind; "" for an unknown kind or one whose source is empty.
    static std::string compose(std::string_view kind);

    // A number equal to a whole number (within a small tolerance) without decimals, any other
    // with its decimals and a decimal comma: 2 -> "2", 2.5 -> "2,5".
    static std::string whole(double v);
    // How many points one unit of a per-point gain takes: 1 / gain in the whole form, "-" for
    // a gain of 0 or below.
    static std::string every(double gain);
    // A percentage to the nearest tenth, with a point and without a trailing ".0".
    static std::string tenth(double v);
    // The level the death losses are shown for: the live stats', else the character's, else 1.
    static int64_t player_level();

    static std::string professions();
    static std::string attributes();
    static std::string death();
    static std::string requirements();
    static std::string group();
    static std::string bands();
    static std::string gathering();
    static std::string npcs();
    static std::string services();
    static std::string abilities();
};
