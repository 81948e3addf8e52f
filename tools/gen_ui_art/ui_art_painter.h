#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.h"

// Paints the placeholder interface art: one picture for every nine-slice piece of the kit, the
// title-bar emblem, the button icons and the guide pictures, in the kit's palette. The pictures are
// sized so that each piece's margins fit without capping, and the same run always paints the same
// pixels. The client reads them from client/assets/generated/ until real art takes their place.
class UiArtPainter {
  public:
    struct Picture {
        // Path under client/assets/generated/, such as "ui/button.png" or "ui/icons/check.png".
        std::string path;
        Image image;
    };

    // Every picture, pieces first, then the emblem, then the icons, then the guide pictures.
    static std::vector<Picture> paint_all();
    // Writes every picture under `generated_dir` (client/assets/generated of a data root);
    // returns how many were written, or -1 on the first failure.
    static int write_all(const std::filesystem::path& generated_dir);
};
