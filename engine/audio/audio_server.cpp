/*
 * Keeps a list of the living players and pushes device, bus and pause changes to them. Players
 * register on construction and get their voices here, which opens the device if there is none.
 * Master level goes to the device, while other buses reach the sound through each player's own
 * gain. The tree's processing signal drives update, which moves the device on first and the
 * players after it.
 */
#include "engine/audio/audio_server.h"

#include <algorithm>

#include "engine/audio/audio_player.h"
#include "engine/audio/decibel.h"
#include "engine/audio/null_device.h"
#include "engine/audio/null_voice.h"
#include "engine/audio/openal_device.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"

namespace {
bool g_server_alive = false;
}  // namespace

AudioServer& AudioServer::instance() {
    static AudioServer server;
    return server;
}

AudioServer::AudioServer() {
    // Master must stay at index 0: the setters, bus_gain and _apply_master find it by that
    // position.
    _buses.push_back(Bus{MASTER});
    g_server_alive = true;
    _tick = SceneTree::instance().processing.connect([this](double) { update(); });
}

AudioServer::~AudioServer() {
    // Voices must not outlive their device, so they go first. Players that are still alive then
    // find no voice and do nothing.
    for (AudioPlayer* p : _players) {
        p->_voice.reset();
        p->_playing = false;
    }
    _players.clear();
    _device.reset();
    g_server_alive = false;
}

AudioDevice& AudioServer::device() {
    if (!_device) {
        if (auto real = OpenAlDevice::open()) {
            _device = std::move(real);
            _has_output = true;
        } else {
            Log::info("Audio: no sound output found; sound is off");
            _device = std::make_unique<NullDevice>();
            _has_output = false;
        }
        // Levels set before the device existed were only stored; this hands the master's over.
        _apply_master();
    }
    return *_device;
}

void AudioServer::set_device(std::unique_ptr<AudioDevice> device) {
    // Voices belong to the old device: drop them all before it goes.
    for (AudioPlayer* p : _players) {
        p->_voice.reset();
        p->_playing = false;
    }
    _device = std::move(device);
    _has_output = false;
    // Without a device the players stay voiceless, and play() does nothing, until a later
    // set_device gives them new voices.
    if (!_device) return;
    _apply_master();
    for (AudioPlayer* p : _players)
        p->_rebind();
}

std::unique_ptr<AudioVoice> AudioServer::_make_voice() {
    auto v = device().make_voice();
    // A player thus gets a silent voice when the device is full, and _rebind can use the result
    // without a null check.
    if (!v) v = std::make_unique<NullVoice>();
    return v;
}

int AudioServer::add_bus(std::string name) {
    const int i = bus_index(name);
    if (i >= 0) return i;
    // A new bus has gain 1, just what players naming it got while it was unknown, so no gain needs
    // refreshing.
    _buses.push_back(Bus{std::move(name)});
    return static_cast<int>(_buses.size()) - 1;
}

int AudioServer::bus_index(std::string_view name) const {
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i].name == name) return static_cast<int>(i);
    return -1;
}

void AudioServer::set_bus_volume_db(std::string_view bus, double db) {
    const int i = bus_index(bus);
    if (i < 0 || !std::isfinite(db)) return;
    _buses[static_cast<size_t>(i)].volume_db = db;
    // Master's level lives in the device; any other bus is mixed into its players' gains, which
    // must be recomputed.
    if (i == 0)
        _apply_master();
    else
        _apply_bus(bus);
}

double AudioServer::bus_volume_db(std::string_view bus) const {
    const int i = bus_index(bus);
    return i < 0 ? 0.0 : _buses[static_cast<size_t>(i)].volume_db;
}

void AudioServer::set_bus_mute(std::string_view bus, bool mute) {
    const int i = bus_index(bus);
    if (i < 0) return;
    _buses[static_cast<size_t>(i)].mute = mute;
    if (i == 0)
        _apply_master();
    else
        _apply_bus(bus);
}

bool AudioServer::bus_mute(std::string_view bus) const {
    const int i = bus_index(bus);
    return i >= 0 && _buses[static_cast<size_t>(i)].mute;
}

double AudioServer::bus_gain(std::string_view bus) const {
    const int i = bus_index(bus);
    // Covers -1 (unknown) and 0 (master). Returning master's level here would apply it twice, as
    // the device already does.
    if (i <= 0) return 1.0;
    const Bus& b = _buses[static_cast<size_t>(i)];
    return b.mute ? 0.0 : db_to_linear(b.volume_db);
}

void AudioServer::_apply_master() {
    if (!_device) return;
    const Bus& m = _buses.front();
    _device->set_master_gain(m.mute ? 0.0 : db_to_linear(m.volume_db));
}

void AudioServer::_apply_bus(std::string_view bus) {
    for (AudioPlayer* p : _players)
        if (p->_bus == bus) p->_apply_gain();
}

void AudioServer::_register(AudioPlayer* p) {
    _players.push_back(p);
}

void AudioServer::_unregister(AudioPlayer* p) {
    std::erase(_players, p);
}

void AudioServer::update() {
    if (!_device) return;
    // The device goes first so that voices that have just played out are seen as finished in this
    // same frame.
    _device->update();
    // Handlers of `finished` may free players (and make new ones): walk a copy.
    const auto players = _players;
    for (AudioPlayer* p : players) {
        // The pointer is only compared until it is found in the live list, so a player freed by an
        // earlier handler is never touched. Players made by handlers wait for the next frame.
        if (std::find(_players.begin(), _players.end(), p) == _players.end()) continue;
        p->_update(SceneTree::instance().paused());
    }
}

void AudioServer::reset() {
    set_device(nullptr);
    _buses.clear();
    _buses.push_back(Bus{MASTER});
}

bool AudioServer::_alive() {
    return g_server_alive;
}
