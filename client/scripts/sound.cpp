/*
 * Turns requests for effects and music into playback on a fixed set of audio players, and maps
 * game data to sound names. One static State, reached through st(), holds the settings, players,
 * running fades, loaded effects and last start times. Playing first reads the settings, then has
 * ensure_players() build the players, and when_attached() puts off a start until they are in the
 * tree. Music alternates between two players, so one can fade out while the other fades in. The
 * functions that choose names touch none of that state.
 */
#include "client/scripts/sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/ogg_stream.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/io/settings.h"
#include "engine/io/vfs.h"
#include "client/core/game_data.h"
#include "client/scripts/atmosphere.h"

namespace {

constexpr double TILE_PX = 32.0;
constexpr double DB_PER_TILE = 1.4;
constexpr int64_t REPEAT_MS = 60;
constexpr int MAX_VARIANTS = 9;
constexpr double FADE_S = 1.5;
constexpr double FADE_FLOOR_DB = -60.0;
constexpr double SILENT_DB = -80.0;
constexpr const char* SECTION = "audio";

// Turns a linear gain into decibels: 1 gives 0 and 0.5 about -6. Zero would give minus infinity,
// so callers test or floor the volume first.
double db(double x) {
    return 20.0 * std::log10(x);
}

// Sound and file names from data reach file paths only in this shape.
bool safe_name(std::string_view s) {
    // No dot or slash passes, so a name can't add a folder or an extension to the path built from
    // it. An empty name fails too.
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// reset() forgets everything by assigning a fresh State, so a new member needs a default that
// means "not set up yet". The volumes here only hold until read_settings() has run.
struct State {
    bool settings_read = false;
    double sfx_vol = -1.0;
    double music_vol = 0.6;
    bool muted = false;

    Node* holder = nullptr;
    // Expires when the holder is freed, which is how holder_alive() learns that the raw pointers
    // to the holder and its players no longer hold.
    std::weak_ptr<void> holder_life;
    std::array<AudioPlayer*, Sound::VOICES> voices{};
    // The voice the next effect takes. It runs round the pool, so when all are busy the one handed
    // out longest ago is cut off.
    int next = 0;
    std::array<AudioPlayer*, 2> music{};
    std::array<TweenPtr, 2> fades{};
    int current = -1;  // the music player carrying the current-track mark
    // The last track asked for, kept even when its file did not load, so repeated requests don't
    // try the file again.
    std::string music_name;

    // Effect name to its loaded variants. An empty list is kept as well, so an unknown name
    // searches the files only once.
    std::map<std::string, std::vector<std::shared_ptr<AudioStream>>, std::less<>> streams;
    std::map<std::string, int64_t, std::less<>> started;
};

State& st() {
    static State s;
    return s;
}

// Volume 0.6 gives -12 - 4.4, about -16.4 dB. The floor of 0.001 keeps a tiny volume from going
// under -72 dB; zero has no logarithm and takes SILENT_DB instead.
double music_level() {
    const State& s = st();
    return s.music_vol > 0.0 ? Sound::MUSIC_DB + db(std::max(0.001, s.music_vol)) : SILENT_DB;
}

// Killing the tween also drops a stop still waiting at its end, so the player can be given a new
// track at once.
void cancel_fade(int i) {
    TweenPtr& t = st().fades[static_cast<size_t>(i)];
    if (t) t->kill();
    t.reset();
}

// Moves a music player's level to `to_db` over the fade time (from the next frame), then stops
// it when asked. The tween is bound to the holder, which runs while the game is paused.
void fade(int i, double to_db, bool stop_at_end) {
    State& s = st();
    AudioPlayer* p = s.music[static_cast<size_t>(i)];
    cancel_fade(i);  // one fade per player: a new one replaces the one still running
    TweenPtr t = Tween::create(s.holder);
    t->tween_property(p, &AudioPlayer::volume_db, &AudioPlayer::set_volume_db, to_db, FADE_S);
    if (stop_at_end) t->callback([p] { p->stop(); });
    s.fades[static_cast<size_t>(i)] = t;
}

// Reads "audio.cfg" once; a missing or unreadable file gives the defaults.
void read_settings() {
    State& s = st();
    if (s.settings_read) return;
    // Set before the load, so a file that can't be read is not tried again on every call.
    s.settings_read = true;
    Settings cfg;
    cfg.load(Sound::CFG);
    const auto volume = [&cfg](const char* key, double def) {
        // Clamp would let a NaN through, so a value that isn't finite becomes the default; 1.7
        // becomes 1.0.
        const double v = cfg.get_real(SECTION, key, def);
        return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : def;
    };
    s.sfx_vol = volume("sfx", 0.8);
    s.music_vol = volume("music", 0.6);
    s.muted = cfg.get_bool(SECTION, "muted", false);
    AudioServer::instance().set_bus_mute(AudioServer::MASTER, s.muted);
}

// Replaces the file with the three settings; a failed write is ignored.
void write_settings() {
    const State& s = st();
    Settings cfg;
    cfg.set(SECTION, "sfx", s.sfx_vol);
    cfg.set(SECTION, "music", s.music_vol);
    cfg.set(SECTION, "muted", s.muted);
    cfg.save(Sound::CFG);
}

bool holder_alive() {
    const State& s = st();
    return s.holder && !s.holder_life.expired();
}

// The holder and its 14 players, made on first use and attached under the root at the end of
// the frame. Made again when it was freed.
bool ensure_players() {
    State& s = st();
    if (holder_alive()) return true;
    Node* root = SceneTree::instance().root();
    if (!root) return false;
    // The shared box lets a copyable lambda carry the sole ownership of the holder into the
    // deferred call.
    auto box = std::make_shared<std::unique_ptr<Node>>(std::make_unique<Node>("SoundPlayers"));
    Node* holder = box->get();
    holder->set_process_mode(Node::ProcessMode::ALWAYS);
    s.holder = holder;
    s.holder_life = holder->lifetime().watch();
    for (int i = 0; i < Sound::VOICES; ++i)
        s.voices[static_cast<size_t>(i)] = holder->add<AudioPlayer>("Sfx" + std::to_string(i + 1));
    for (int i = 0; i < 2; ++i)
        s.music[static_cast<size_t>(i)] = holder->add<AudioPlayer>("Music" + std::to_string(i + 1));
    // The old players went with the old holder, so the voice index, the fades and the current mark
    // start over with the new ones.
    s.next = 0;
    s.fades = {};
    s.current = -1;
    // Dropped unattached (the frame's queue cleared), the box frees the holder with it.
    SceneTree::instance().defer([box] {
        if (*box) SceneTree::instance().root()->add_child(std::move(*box));
    });
    return true;
}

// Runs fn now when the player is attached, else at the end of the frame (after the holder is).
void when_attached(AudioPlayer* p, std::function<void()> fn) {
    if (p->is_inside_tree()) {
        fn();
    } else {
        p->call_deferred(std::move(fn));
    }
}

// Loads name_1.ogg, name_2.ogg and so on, stopping at the first number without a file: with 1, 2
// and 4 present, only two are used. A file that exists but doesn't load is skipped and the count
// goes on. The returned reference stays valid while other names are added, since map nodes don't
// move; reset() ends it.
const std::vector<std::shared_ptr<AudioStream>>& variants(std::string_view name) {
    State& s = st();
    auto it = s.streams.find(name);
    if (it != s.streams.end()) return it->second;
    std::vector<std::shared_ptr<AudioStream>> list;
    if (safe_name(name)) {
        for (int i = 1; i <= MAX_VARIANTS; ++i) {
            const std::string path =
                std::string(Sound::SFX_DIR) + std::string(name) + "_" + std::to_string(i) + ".ogg";
            if (!Vfs::instance().data_exists(path)) break;
            if (auto stream = OggStream::load(path)) list.push_back(std::move(stream));
        }
    }
    return s.streams.emplace(std::string(name), std::move(list)).first->second;
}

// The zone entry of the world table with this id ("" matches an entry without one), or an
// empty record.
const Json& zone_entry(std::string_view id) {
    for (const Json& z : jarr(GameData::instance().world, "zones"))
        if (jstr(z, "id") == id) return z;
    return jempty();
}

}  // namespace

// A request is dropped silently when the effects volume is zero, there is no root, the name
// started too recently, no variant loaded or the place is out of earshot. Only one that passes all
// of these takes a voice and records its start time, so a sound too far away doesn't hold back a
// near one of the same name.
void Sound::play(std::string_view name, std::optional<Vec2> at, double db_add,
                 double pitch_jitter) {
    read_settings();
    State& s = st();
    if (s.sfx_vol <= 0.0 || !ensure_players()) return;
    const int64_t now = Clock::ticks_ms();
    auto last = s.started.find(name);
    // A name with no recorded start counts as started at -1000, so it passes even when the clock
    // reads 0.
    if (now - (last == s.started.end() ? -1000 : last->second) < REPEAT_MS) return;
    const auto& list = variants(name);
    if (list.empty()) return;
    double level = db_add + db(s.sfx_vol);
    if (at && listener) {
        const double dx = static_cast<double>(at->x) - listener->x;
        const double dy = static_cast<double>(at->y) - listener->y;
        const double tiles = std::sqrt(dx * dx + dy * dy) / TILE_PX;
        // Written as a negated test so that a NaN distance is refused as well.
        if (!(tiles <= HEAR_TILES)) return;
        // At volume 0.8 and no extra gain, a sound 10 tiles away gets -1.9 - 14, about -15.9 dB.
        level -= DB_PER_TILE * tiles;
    }
    s.started[std::string(name)] = now;
    AudioPlayer* v = s.voices[static_cast<size_t>(s.next)];
    s.next = (s.next + 1) % VOICES;
    // The sign of the jitter doesn't matter, as the range is taken both ways: 0.08 gives a pitch
    // scale between 0.92 and 1.08.
    const double j = std::isfinite(pitch_jitter) ? std::abs(pitch_jitter) : 0.0;
    Random& rng = Random::shared();
    const auto& stream = list[rng.index(list.size())];
    v->set_stream(stream);
    v->set_volume_db(level);
    v->set_pitch_scale(1.0 + (j > 0.0 ? rng.range(-j, j) : 0.0));
    when_attached(v, [v] { v->play(); });
}

// The old player, if there is one, fades down and stops while the other starts at FADE_FLOOR_DB
// and rises to music_level(). A name that is refused or doesn't load still ends the old track and
// leaves silence.
void Sound::music(std::string_view name) {
    read_settings();
    State& s = st();
    if (name == s.music_name || !ensure_players()) return;
    s.music_name = std::string(name);
    const int old = s.current;
    // With no current track player 0 is taken, even if it is still fading out after a request for
    // silence.
    const int next = old >= 0 ? 1 - old : 0;
    if (old >= 0) {
        // Cleared before the new track is loaded, so if that fails neither player counts as
        // current and set_volumes() leaves the fading one alone.
        s.current = -1;
        AudioPlayer* p = s.music[static_cast<size_t>(old)];
        if (p->is_inside_tree()) {
            fade(old, FADE_FLOOR_DB, true);
        } else {
            cancel_fade(old);
            p->stop();
        }
    }
    if (name.empty()) return;
    const std::string path = std::string(MUSIC_DIR) + std::string(name) + ".ogg";
    std::shared_ptr<OggStream> track;
    if (safe_name(name) && Vfs::instance().data_exists(path)) track = OggStream::load(path);
    if (!track) return;
    track->set_loop(true);
    AudioPlayer* p = s.music[static_cast<size_t>(next)];
    // The player may still be fading out an earlier track: that fade and its stop must not
    // reach the track it is given now.
    cancel_fade(next);
    p->stop();
    p->set_stream(track);
    s.current = next;
    p->set_volume_db(FADE_FLOOR_DB);
    when_attached(p, [p, next] {
        State& s = st();
        // Another request may have come before this deferred call ran. If the mark has moved to
        // the other player or to -1, this start is dropped.
        if (s.current != next) return;
        p->play();
        fade(next, music_level(), false);
    });
}

// The order of the tests decides: a city with "escura" light still gets city music, and an
// industrial biome in the "amarela" band gives "industrial", not "risk". The kind and band come
// from the world table's entry for the map's id, the biome and light from the map record itself.
std::string Sound::music_for_map(const Json& map) {
    const std::string id = jstr(map, "id");
    const Json& zone = zone_entry(id);
    const std::string kind = jstr(zone, "kind");
    const std::string band = jstr(zone, "band");
    const std::string biome = jstr(map, "biome");
    const std::string light = jstr(map, "light");
    if (kind == "city" || kind == "tutorial" || kind == "sandbox" || kind == "house" ||
        biome == "cidade")
        return Atmosphere::darkness > 0.5 ? "city_night" : "city";
    if (kind == "dungeon" || biome.starts_with("caverna") || biome == "esgoto" || light == "escura")
        return "dungeon";
    if (kind == "other_space" || band == "vermelha" || band == "dead_land") return "danger";
    if (biome == "industrial") return "industrial";
    if (band == "amarela") return "risk";
    return "wild";
}

double Sound::sfx_volume() {
    read_settings();
    return st().sfx_vol;
}

double Sound::music_volume() {
    read_settings();
    return st().music_vol;
}

bool Sound::muted() {
    read_settings();
    return st().muted;
}

// A value that isn't finite leaves that volume as it was, while the other one is still stored.
void Sound::set_volumes(double sfx, double music_v) {
    read_settings();
    State& s = st();
    s.sfx_vol = std::isfinite(sfx) ? std::clamp(sfx, 0.0, 1.0) : s.sfx_vol;
    s.music_vol = std::isfinite(music_v) ? std::clamp(music_v, 0.0, 1.0) : s.music_vol;
    write_settings();
    if (!ensure_players() || s.current < 0) return;
    AudioPlayer* p = s.music[static_cast<size_t>(s.current)];
    // A track whose start is still deferred isn't playing yet; it reads the new level itself when
    // it begins.
    if (!p->is_playing()) return;
    // At once: a fade-in still running would otherwise pull the level back to the old target.
    cancel_fade(s.current);
    p->set_volume_db(music_level());
}

void Sound::set_muted(bool on) {
    read_settings();
    st().muted = on;
    // Muting acts on the master bus and leaves both volumes untouched, so unmuting needs no level
    // to be restored.
    AudioServer::instance().set_bus_mute(AudioServer::MASTER, on);
    write_settings();
}

// A family not listed here, or an empty one, gives "punch".
std::string Sound::weapon_sound(std::string_view family) {
    if (family == "pistola" || family == "precisao") return "shot";
    if (family == "espingarda" || family == "fuzil") return "shot_heavy";
    if (family == "arco" || family == "besta") return "bow";
    if (family == "faca" || family == "lamina" || family == "machado" || family == "lanca")
        return "slash";
    if (family == "contundente") return "blunt";
    return "punch";
}

// The rows group abilities by sound and are turned once, on the first call, into a map from
// ability to sound. As emplace keeps an existing entry, an id listed twice would keep the sound of
// its earlier row.
std::string Sound::ability_sound(std::string_view id) {
    static const std::map<std::string, std::string, std::less<>> ABILITY_SOUNDS = [] {
        const std::pair<const char*, std::vector<const char*>> rows[] = {
            {"swing_heavy",
             {"golpe_pesado", "soco_atordoante", "golpe_de_machado", "chave_inglesa",
              "golpe_atordoante"}},
            {"swing", {"rasteira", "bisturi", "cutelada", "boleadeira"}},
            {"spin", {"giro", "golpe_de_foice"}},
            {"bandage",
             {"primeiros_socorros", "voz_de_comando", "curativo", "cura_em_area",
              "remendo_coletivo"}},
            {"miss", {"furtividade"}},
            {"dash", {"fuga"}},
            {"explosion", {"granada_de_luz"}},
            {"explosion_big", {"martelada_sismica"}},
            {"armor_up",
             {"entrincheirado", "escudo_antimotim", "barreira_policial", "colosso_de_aco",
              "aparar"}},
            {"shot_heavy", {"tiro_de_execucao", "fogo_de_cobertura"}},
            {"reload", {"recarga_rapida"}},
            {"spray", {"jato_de_alta_pressao"}},
            {"equip", {"roupa_antichamas"}},
            {"pour", {"muralha_de_agua", "cafe_forte"}},
            {"chain", {"ima_de_sucata"}},
            {"hammer", {"reparo_de_campo", "forja_de_guerra"}},
            {"inject", {"injecao_sedativa", "vacina", "soro_regenerador", "mutagenico"}},
            {"zap", {"ultima_esperanca"}},
            {"glass_break", {"frasco_acido"}},
            {"gas", {"fumaca_venenosa", "praga"}},
            {"sizzle", {"oleo_quente"}},
            {"war_cry", {"tempero_picante", "grito_de_caca", "furia_do_cacador"}},
            {"bowl", {"banquete_de_guerra"}},
            {"bug", {"enxame"}},
            {"twigs", {"raizes"}},
            {"herb", {"colheita_farta"}},
            {"snap", {"armadilha_de_couro"}},
            {"bow", {"investida", "corte_de_tendao"}},
        };
        std::map<std::string, std::string, std::less<>> m;
        for (const auto& [sound, ids] : rows)
            for (const char* a : ids)
                m.emplace(a, sound);
        return m;
    }();
    auto it = ABILITY_SOUNDS.find(id);
    return it == ABILITY_SOUNDS.end() ? "" : it->second;
}

// The first rule that matches decides: an explicit "sound" beats everything, then come machines,
// the dog and wolf ids, and last the attack effect. Without "attack_fx" the effect counts as
// "bite", which matches no test and ends as "beast".
std::string Sound::creature_voice(const Json& def) {
    if (jhas(def, "sound")) return jstr(def, "sound");
    if (jbool(def, "machine", false)) return "robot";
    const std::string id = jstr(def, "id");
    if (id.starts_with("cachorro") || id.starts_with("cao_") || id.starts_with("lobo"))
        return "dog";
    const std::string fx = jstr(def, "attack_fx", "bite");
    if (fx == "sting" || fx == "pinch" || fx == "peck") return "bug";
    if (fx == "ghost" || fx == "reap") return "alien";
    if (fx == "zap") return "robot";
    if (fx == "tongue") return "slime";
    if (fx == "crystal") return "stone";
    if (fx == "bat") return "infected";
    return "beast";
}

void Sound::reset() {
    State& s = st();
    // remove_child() hands back ownership of the holder, and resetting that frees it with its
    // players. This has to come before the State is replaced, which drops the pointer to the
    // holder.
    if (holder_alive() && s.holder->parent()) s.holder->parent()->remove_child(s.holder).reset();
    s = State{};
    listener.reset();
}
