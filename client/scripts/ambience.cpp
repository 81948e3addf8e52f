/*
 * Checks a sound name, loads its stream and hands it to a player, either a looping one that starts
 * silent or one that plays once and frees itself. Both levels go through db(), so the effects
 * volume scales them alike.
 */
#include "client/scripts/ambience.h"

#include <algorithm>
#include <cmath>

#include "client/scripts/sound.h"
#include "engine/audio/ogg_stream.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"

namespace {

constexpr double SILENT_DB = -80.0;
constexpr double ONE_SHOT_DB = 4.0;

// The stream of an ambience file; nothing for a missing file or a name unfit for a path.
std::shared_ptr<OggStream> load(std::string_view name) {
    // Letters, digits, _ and - only: a name holding a slash or a dot could point outside DIR.
    if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-';
        }))
        return nullptr;
    const std::string path = std::string(Ambience::DIR) + std::string(name) + ".ogg";
    if (!Vfs::instance().data_exists(path)) return nullptr;
    return OggStream::load(path);
}

}  // namespace

std::unique_ptr<AmbienceLoop> Ambience::loop_player(std::string_view name) {
    auto stream = load(name);
    if (!stream) return nullptr;
    stream->set_loop(true);
    auto p = std::make_unique<AmbienceLoop>("Fundo_" + std::string(name));
    p->set_stream(std::move(stream));
    p->set_volume_db(SILENT_DB);
    return p;
}

double Ambience::db(double v) {
    const double vol = v * Sound::sfx_volume();
    // With v 0.5 at effects volume 1 this gives -9 - 6.02 = -15.02 dB. At 0 the logarithm has no
    // finite value, so levels up to 0.001 count as silent.
    return vol > 0.001 ? BASE_DB + 20.0 * std::log10(vol) : SILENT_DB;
}

void Ambience::one_shot(std::string_view name, double v) {
    Node* root = SceneTree::instance().root();
    if (!root) return;
    auto stream = load(name);
    if (!stream) return;
    auto* p = root->add<AudioPlayer>("Ambience_" + std::string(name));
    p->set_stream(std::move(stream));
    p->set_volume_db(db(v) + ONE_SHOT_DB);
    p->finished.connect(p, [p] { p->queue_free(); });
    p->play();
}
