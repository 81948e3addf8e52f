/*
 * Drives one voice of the server's device on behalf of a tree node. Volume, pitch and bus are
 * stored here as well as sent to the voice, so _rebind can restore them on a new one. The server
 * calls _update each frame to hold, resume or finish the playback.
 */
#include "engine/audio/audio_player.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/decibel.h"

AudioPlayer::AudioPlayer(std::string name) : Node(std::move(name)) {
    AudioServer& server = AudioServer::instance();
    server._register(this);
    _rebind();
}

// At program exit the server may be gone already, having released the voice itself.
AudioPlayer::~AudioPlayer() {
    _voice.reset();
    if (AudioServer::_alive()) AudioServer::instance()._unregister(this);
}

void AudioPlayer::_rebind() {
    _voice = AudioServer::instance()._make_voice();
    _playing = false;
    _held = false;
    _apply_gain();
    _voice->set_pitch(_pitch);
}

void AudioPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
    stop();
    _stream = std::move(stream);
}

void AudioPlayer::play(double from_s) {
    if (!_voice || !_stream || !is_inside_tree()) return;
    if (!std::isfinite(from_s) || from_s < 0.0) from_s = 0.0;
    // The hold is set before the start, so a sound started during a pause waits for it to end.
    _held = !can_process();
    _voice->set_paused(_held);
    _apply_gain();
    _voice->set_pitch(_pitch);
    _voice->play(_stream, from_s);
    _playing = true;
}

void AudioPlayer::stop() {
    if (_voice) _voice->stop();
    _playing = false;
}

double AudioPlayer::playback_position() const {
    return _playing && _voice ? _voice->position_s() : 0.0;
}

void AudioPlayer::set_volume_db(double db) {
    if (std::isnan(db)) return;
    _volume_db = db;
    _apply_gain();
}

void AudioPlayer::set_pitch_scale(double factor) {
    if (!std::isfinite(factor)) return;
    _pitch = std::clamp(factor, 0.01, 16.0);
    if (_voice) _voice->set_pitch(_pitch);
}

void AudioPlayer::set_bus(std::string bus) {
    _bus = std::move(bus);
    _apply_gain();
}

void AudioPlayer::_apply_gain() {
    if (!_voice) return;
    // Decibels add up as gains multiply: -20 dB here on a bus at -20 dB gives 0.1 * 0.1 = 0.01.
    _voice->set_gain(db_to_linear(_volume_db) * AudioServer::instance().bus_gain(_bus));
}

void AudioPlayer::exit_tree() {
    stop();
}

void AudioPlayer::_update(bool tree_paused) {
    if (!_playing || !_voice) return;
    const bool hold = tree_paused && !can_process();
    if (hold != _held) {
        _held = hold;
        _voice->set_paused(hold);
    }
    if (!_voice->is_playing()) {
        // Cleared before the signal so that a handler may call play() again; nothing follows the
        // emit, as a handler may free this player.
        _playing = false;
        finished.emit();
    }
}
