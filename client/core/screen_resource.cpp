#include "client/core/screen_resource.h"

#include <utility>

#include "client/core/game_data.h"
#include "engine/io/vfs.h"

bool ScreenResource::read_picture(const std::string& path) {
    if (_pictures.contains(path)) return true;
    const auto bytes = Vfs::instance().read_data(path);
    if (!bytes || bytes->empty()) return false;
    Image img = Image::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (img.empty()) return false;
    _pictures.emplace(path, std::move(img));
    return true;
}

bool ScreenResource::read_art(std::string_view group, std::string_view file) {
    // The same order of folders as the art look-up of GameData, so that the path kept here is
    // the one that look-up asks for.
    for (std::string_view dir : {GameData::ART_DIR, GameData::GENERATED_ART_DIR}) {
        std::string path(dir);
        path.append(group).append("/").append(file);
        if (read_picture(path)) return true;
    }
    return false;
}

const Image* ScreenResource::picture(const std::string& path) const {
    auto it = _pictures.find(path);
    return it == _pictures.end() ? nullptr : &it->second;
}

void ScreenResource::install() const {
    for (const auto& [path, img] : _pictures)
        GameData::instance().keep_art(path, img);
}
