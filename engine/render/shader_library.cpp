/*
 * Fetches shader text by name and remembers the answer, failures included, until the cache is
 * dropped. source checks the name, builds the path under the root and reads it through the
 * installed reader or, without one, through read_file.
 */
#include "engine/render/shader_library.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/io/vfs.h"

namespace {
// Applied in read_file alone; the text of an installed reader is not measured.
constexpr size_t MAX_SHADER_BYTES = 256 * 1024;

std::optional<std::string> read_file(const std::string& path) {
    // A relative path is a game path: the data root (and a mounted update pack) holds it,
    // wherever the program was started from.
    if (!path.empty() && path.front() != '/') {
        auto text = Vfs::instance().read_data(path);
        if (!text || text->size() > MAX_SHADER_BYTES) return std::nullopt;
        return text;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buf[4096];
    // The last block is usually short: read then fails but gcount still holds its bytes. A file of
    // 5000 bytes comes as 4096 and 904, and the next round gets 0 and ends.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > MAX_SHADER_BYTES) return std::nullopt;
    }
    return text;
}
}  // namespace

ShaderLibrary& ShaderLibrary::shared() {
    static ShaderLibrary library;
    return library;
}

// With '/' and '.' refused, a name cannot lead out of the root folder.
bool ShaderLibrary::valid_name(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> ShaderLibrary::source(const std::string& name) {
    auto it = _cache.find(name);
    if (it != _cache.end()) return it->second;
    std::optional<std::string> text;
    if (!valid_name(name)) {
        report_once(name, "invalid shader name");
    } else {
        std::string path = _root + "/" + name + ".glsl";
        text = _reader ? _reader(path) : read_file(path);
        if (!text) report_once(name, "shader not found: " + path);
    }
    // A failure is stored as an empty optional, so a missing shader is not looked for again on
    // each call.
    _cache[name] = text;
    return text;
}

void ShaderLibrary::set_root(std::string root) {
    _root = std::move(root);
    // The reported names stay, so a name that failed under the old root fails silently under the
    // new one.
    _cache.clear();
}

void ShaderLibrary::set_reader(Reader reader) {
    _reader = std::move(reader);
    _cache.clear();
}

void ShaderLibrary::report_once(const std::string& name, const std::string& what) {
    // insert gives false for a name already present, whatever the earlier message was.
    if (!_reported.insert(name).second) return;
    Log::error("Shader " + name + ": " + what + "; drawing unshaded");
}

void ShaderLibrary::clear() {
    _cache.clear();
    _reported.clear();
}
