/*
 * Holds one byte per zone cell, loads it from the user's file when the record is built, and turns
 * on the cells around a centre as reveal is called. Each newly seen cell raises two flags, one for
 * the file and one for the server, and reveal writes each copy once its own timer allows.
 * load_remote joins the server's cells with the local ones and pushes the result to whichever side
 * was behind. Cells go from unseen to seen and not back, so merging is a plain union.
 */
#include "client/scripts/exploration.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "client/core/net.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"

namespace {

constexpr int64_t SAVE_EVERY_MS = 10000;

// An empty text passes, so callers that need a name check for that themselves. Dots and slashes
// fail, which keeps an id from changing the folder of the path built from it.
bool safe_id_text(std::string_view text) {
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The send runs as work of its own so that the record may go away before the reply comes.
Task<void> send_cells(std::string zone_id, std::string bits) {
    Json body{{"zone_id", std::move(zone_id)}, {"bits", std::move(bits)}};
    co_await Net::instance().call_rpc("explored_save", std::move(body));
}

}  // namespace

// Dashes are dropped from the character id but kept in the zone id: "dead_land" with "ab-12" gives
// "explored/ab12_dead_land.bin".
std::string Exploration::file_name(std::string_view zone_id, std::string_view character_id) {
    std::string clean;
    clean.reserve(character_id.size());
    for (char c : character_id) {
        if (c != '-') clean.push_back(c);
    }
    // The zone id must be a name of its own; the character id may be absent ("").
    if (zone_id.empty() || !safe_id_text(zone_id) || !safe_id_text(clean)) return {};
    return "explored/" + clean + "_" + std::string(zone_id) + ".bin";
}

Exploration::Exploration(std::string zone_id_, int width_, int height_, std::string character_id)
    : zone_id(std::move(zone_id_)),
      width(width_ > 0 ? width_ : 0),
      height(height_ > 0 ? height_ : 0) {
    // Both sides are already clamped to zero or more, so the casts cannot turn a negative size
    // into a huge one. Zeroing them here makes each later bounds check fail, which turns reveal
    // and is_seen into no-ops.
    if (size_t(width) * size_t(height) > MAX_CELLS) {
        Log::warn("Exploration: zone too large, nothing is recorded: " + zone_id);
        width = 0;
        height = 0;
    }
    seen.assign(size_t(width) * size_t(height), 0);
    _path = file_name(zone_id, character_id);
    if (_path.empty()) {
        Log::warn("Exploration: unsafe zone or character id, kept in memory only: " + zone_id);
        return;
    }
    Vfs& vfs = Vfs::instance();
    (void)vfs.make_user_dir("explored");
    // The file holds one raw byte per cell, unlike the packed server form, so its size must equal
    // the cell count.
    if (auto bytes = vfs.read_user(_path); bytes && bytes->size() == seen.size()) {
        for (size_t i = 0; i < seen.size(); ++i)
            seen[i] = static_cast<uint8_t>((*bytes)[i]);
    }
}

void Exploration::reveal(Vec2i center) {
    bool added = false;
    for (int dy = -HALF_H; dy <= HALF_H; ++dy) {
        for (int dx = -HALF_W; dx <= HALF_W; ++dx) {
            const double a = dx / 10.5, b = dy / 6.5;
            // This rounds the window's corners. With dy = 6, dx = 7 gives about 0.20 + 0.73 and is
            // kept, while dx = 8 gives about 0.34 + 0.73 and is skipped.
            if (a * a * a * a + b * b * b * b > 1) continue;
            // Wide sums: a centre from outside near the integer limits must not wrap around.
            const int64_t x = int64_t(center.x) + dx, y = int64_t(center.y) + dy;
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            uint8_t& cell = seen[size_t(y) * size_t(width) + size_t(x)];
            // Ground already seen raises no flag, so walking over it again causes no writes.
            if (cell == 0) {
                cell = 1;
                added = true;
            }
        }
    }
    if (added) {
        _dirty = true;
        _remote_dirty = true;
    }
    const int64_t now = Clock::ticks_ms();
    // Checked even when this call added nothing, so cells held back by the timer go out on a later
    // call.
    if (_dirty && now - _saved_ms > SAVE_EVERY_MS) save();
    if (_remote_dirty && now - _sent_ms > REMOTE_EVERY_MS) save_remote();
}

bool Exploration::is_seen(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return seen[size_t(y) * size_t(width) + size_t(x)] != 0;
}

double Exploration::fraction() const {
    if (seen.empty()) return 0.0;
    size_t n = 0;
    for (auto c : seen)
        n += c != 0;
    return double(n) / double(seen.size());
}

void Exploration::save() {
    if (!_dirty) return;
    if (!_path.empty()) {
        const std::string_view bytes(reinterpret_cast<const char*>(seen.data()), seen.size());
        // A file that cannot be written is skipped: the cells go out again at the next save.
        (void)Vfs::instance().write_user(_path, bytes);
    }
    _dirty = false;
    _saved_ms = Clock::ticks_ms();
}

// Gives false when the record is gone, the call failed or the server had nothing new.
Task<bool> Exploration::load_remote() {
    std::weak_ptr<int> life = _life;
    Json body{{"zone_id", zone_id}};
    const Json reply = co_await Net::instance().call_rpc("explored_get", std::move(body));
    // The record may have been destroyed during the wait, so this test must come before any use of
    // a member.
    if (life.expired()) co_return false;
    if (!jbool(reply, "ok")) co_return false;
    // The result has seen.size() entries even for a malformed text, so the loop can index both
    // lists alike.
    const std::vector<uint8_t> remote = unpack(jstr(reply, "bits"), seen.size());
    bool added = false, lacking = false;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Local 1,0,1 against remote 0,1,1 ends as 1,1,1 with both flags set, so both copies are
        // then written.
        if (remote[i] != 0 && seen[i] == 0) {
            seen[i] = 1;
            added = true;
        } else if (seen[i] != 0 && remote[i] == 0) {
            lacking = true;
        }
    }
    if (added) {
        _dirty = true;
        save();
    }
    if (lacking) {
        _remote_dirty = true;
        save_remote();
    }
    co_return added;
}

void Exploration::save_remote() {
    if (!_remote_dirty) return;
    // Cleared before the send, so cells revealed while it is under way raise the flag again for
    // the next one.
    _remote_dirty = false;
    _sent_ms = Clock::ticks_ms();
    Scheduler::instance().spawn(send_cells(zone_id, pack(seen)));
}

Task<void> Exploration::save_remote_awaited() {
    if (!_remote_dirty) co_return;
    _remote_dirty = false;
    _sent_ms = Clock::ticks_ms();
    co_await send_cells(zone_id, pack(seen));
}

// Ten cells with 0, 3 and 9 seen give the bytes 9 and 2, hence "0902"; the spare high bits of the
// last byte stay 0.
std::string Exploration::pack(const std::vector<uint8_t>& cells) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::vector<uint8_t> bytes((cells.size() + 7) / 8, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != 0) bytes[i / 8] |= uint8_t(1u << (i % 8));
    }
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text.push_back(HEX[b >> 4]);
        text.push_back(HEX[b & 15]);
    }
    return text;
}

std::vector<uint8_t> Exploration::unpack(std::string_view text, size_t count) {
    std::vector<uint8_t> cells(count, 0);
    if (text.size() != (count + 7) / 8 * 2) return cells;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // All digits are decoded before a cell is set, so a bad digit near the end cannot leave a
    // half-filled result.
    std::vector<uint8_t> bytes(text.size() / 2, 0);
    for (size_t j = 0; j < bytes.size(); ++j) {
        const int hi = digit(text[2 * j]), lo = digit(text[2 * j + 1]);
        // A text that is not hexadecimal counts as an empty server copy, like a wrong length.
        if (hi < 0 || lo < 0) return cells;
        bytes[j] = uint8_t(hi * 16 + lo);
    }
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i / 8] & (1u << (i % 8))) cells[i] = 1;
    }
    return cells;
}
