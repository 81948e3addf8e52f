#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class Material;

// The player's scene-effect level (Off, Low, High) and the rules that sort map tiles by their
// type name into lava, fire, water and plants, pick the ones that give off ambient particles
// and choose the effect materials they are drawn with. A library of class-level functions: the
// map loader applies it while it builds a zone, and the scene dressing reads the level to
// reduce or drop its own work. Main thread only.
class SceneFx {
  public:
    static constexpr int OFF = 0;
    static constexpr int LOW = 1;
    static constexpr int HIGH = 2;
    // Indexed by level; the settings screen shows the current one, translated.
    static constexpr std::array<std::string_view, 3> LEVEL_NAMES{"Desligado", "Baixo", "Alto"};
    // The per-user settings file of the level: section "fx", key "level", nothing else.
    static constexpr std::string_view CFG = "scene_fx.cfg";

    // Prefixes of tile type names, tested in the order of kind_of.
    static constexpr std::array<std::string_view, 5> LAVA{
        "sheol_lava_", "sheol_rio_lava_", "sheol_cascata_lava", "sheol_magma_poca", "lava"};
    static constexpr std::array<std::string_view, 35> FIRE{"braseiro",
                                                           "fogueira",
                                                           "chamas",
                                                           "barril_fogo",
                                                           "pneu_fogo",
                                                           "sheol_barril",
                                                           "sheol_pneus",
                                                           "sheol_casa",
                                                           "sheol_predio",
                                                           "sheol_igreja",
                                                           "sheol_loja",
                                                           "sheol_onibus",
                                                           "sheol_carro",
                                                           "sheol_arvore",
                                                           "sheol_fenda",
                                                           "sheol_obelisco",
                                                           "sheol_trono",
                                                           "sheol_caverna",
                                                           "lanterna",
                                                           "lampiao",
                                                           "dl_lanterna",
                                                           "dl_fogueira",
                                                           "desc_velas",
                                                           "desc_pilar_chama",
                                                           "desc_fogueira",
                                                           "desc_lanternas",
                                                           "torre_chamas_chao",
                                                           "tambor_fogo",
                                                           "pesc_tambor_fogo",
                                                           "anao_fogueira",
                                                           "anao_poste_lampiao",
                                                           "anao_varal_lanternas",
                                                           "anao_forja",
                                                           "sheol_q_asfalto_brasa",
                                                           "sheol_q_calcada_brasa"};
    static constexpr std::array<std::string_view, 18> WATER{"agua",
                                                            "esg_agua",
                                                            "eta_agua",
                                                            "liso_agua",
                                                            "mina_agua",
                                                            "parq_lago",
                                                            "tr_lago",
                                                            "poca",
                                                            "nat_poca",
                                                            "dl_poca",
                                                            "fv_poca",
                                                            "nuc_poca",
                                                            "nuc2_poca",
                                                            "rift_verde_poca",
                                                            "rift_preto_poca",
                                                            "trp_riacho",
                                                            "agua_juncos",
                                                            "agua_vitorias_regias"};
    static constexpr std::array<std::string_view, 44> PLANTS{"arvore",
                                                             "nat_arvore",
                                                             "parq_arvore",
                                                             "nat_pinheiro",
                                                             "parq_pinheiro",
                                                             "arbusto",
                                                             "nat_arbusto",
                                                             "dec_arvore",
                                                             "dec_arbusto",
                                                             "bord_arvore",
                                                             "bord_arbusto",
                                                             "cint_arvore",
                                                             "nuc_arvore",
                                                             "pedr_arvore",
                                                             "pedr_arbusto",
                                                             "trp_arbusto",
                                                             "capim",
                                                             "nat_capim",
                                                             "kaz_capim",
                                                             "trp_capim",
                                                             "pedr_capim",
                                                             "mil_capim",
                                                             "mato",
                                                             "dec_mato",
                                                             "eta_mato",
                                                             "juncos",
                                                             "nat_junco",
                                                             "trp_juncos",
                                                             "eta_juncos",
                                                             "samambaia",
                                                             "nat_samambaia",
                                                             "praia_palmeira",
                                                             "flor_",
                                                             "flores",
                                                             "planta_alta",
                                                             "nat_espinheiro",
                                                             "kaz_arvore_morta",
                                                             "kaz_arbusto_espinho",
                                                             "rift_verde_arvore",
                                                             "rift_vermelho_arvore",
                                                             "rift_preto_arvore",
                                                             "dl_arvore",
                                                             "dl3_arvore_corvos",
                                                             "nat_flor"};
    static constexpr std::array<std::string_view, 17> NOT_FX{"piso",
                                                             "trilho",
                                                             "cascalho",
                                                             "plantacao",
                                                             "margem",
                                                             "sub2_casa_arvore",
                                                             "sub2_sobrado_arvore",
                                                             "arvore_canteiro",
                                                             "poca_oleo",
                                                             "poca_toxica",
                                                             "cint_poca_oleo",
                                                             "dist2_poca_oleo",
                                                             "kaz_poca_gosma",
                                                             "areia_mar",
                                                             "agua_esgoto_lixo",
                                                             "caixa_dagua",
                                                             "agua_benta"};
    // One cell in about this many of an ambient kind becomes a spot (doubled at Low).
    static constexpr std::array<std::pair<std::string_view, int>, 5> AMBIENT_EVERY{
        {{"agua", 14}, {"vapor", 30}, {"chama", 1}, {"fumaca", 1}, {"folhas", 3}}};

    // The level in force (0, 1 or 2), read from the settings file at the first query.
    static int level();
    // Sets the level (limited to 0 to 2) and stores it; a failed write still changes the run.
    static void set_level(int v);
    // "lava", "fire", "water", "plant" or "" for a tile type name.
    static std::string kind_of(std::string_view name);
    // "agua", "vapor", "chama", "fumaca", "folhas" or "" for a tile type name.
    static std::string ambient_of(std::string_view name);
    // The wind strength of a biome.
    static double wind_for(std::string_view biome);
    // The effect material of each tile kind at the level in force (kinds drawn plain are
    // absent); also sets plant_material.
    static std::map<std::string, std::shared_ptr<Material>> materials(std::string_view biome);

    // The plant-sway material of the map most recently built or shown, or nullptr.
    static const std::shared_ptr<Material>& plant_material();
    static void set_plant_material(std::shared_ptr<Material> material);

    // Forgets the level read and the plant material (tests).
    static void reset();

  private:
    static inline std::optional<int> _level;
    static inline std::shared_ptr<Material> _plant_material;
};
