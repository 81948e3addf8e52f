#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/image.h"

// What a screen needs from the data folder, read and decoded ahead of time so that building the
// screen does no file work: pictures decoded to images, by their data path. Filled on a worker
// thread (reading files and decoding only), then handed to the main thread and not changed
// again; kept and shared by every later build of the same screen.
class ScreenResource {
  public:
    // Worker-safe: reads and decodes the picture at that data path (the mounted pack first).
    // False, and nothing kept, when it is missing or does not decode.
    bool read_picture(const std::string& path);
    // Worker-safe: the first of the art folders (GameData::ART_DIR, then GENERATED_ART_DIR)
    // that holds group/file, read as read_picture does. False when neither has it.
    bool read_art(std::string_view group, std::string_view file);

    // The decoded picture at that path, or nullptr.
    const Image* picture(const std::string& path) const;
    size_t picture_count() const { return _pictures.size(); }

    // Main thread: hands the decoded pictures to the art of GameData (uploading them), so that
    // the screen's art looks find them at once. Doing it again changes nothing.
    void install() const;

  private:
    std::map<std::string, Image> _pictures;
};
