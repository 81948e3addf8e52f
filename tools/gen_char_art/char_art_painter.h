#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/render/image.h"

// Paints the placeholder character art: for every costume of the costume table, both sexes,
// every action and direction the table lists, one strip of frames with its hand table; the
// portraits "<file>_<sex>.png"; the base bodies named by the appearance table's sex options;
// and the picture shown when art is missing. Bodies are drawn in the source colours of the
// appearance table ("from"), so the palette swap recolours them. The same tables always give
// the same pixels. The client reads the art from client/assets/generated/chars until real art
// takes its place in client/assets/chars.
class CharArtPainter {
  public:
    // Frames of each action's strip; an action not listed gets DEFAULT_FRAMES.
    struct ActionFrames {
        std::string_view action;
        int frames;
    };
    static constexpr ActionFrames FRAMES[] = {{"idle", 4},   {"walk", 4},  {"attack", 3},
                                              {"gather", 3}, {"shoot", 3}, {"craft", 4},
                                              {"die", 3}};
    static constexpr int DEFAULT_FRAMES = 2;
    // Side of an ordinary frame; high-resolution costumes are painted at twice that.
    static constexpr int FRAME = 32;
    // The costume painted at high resolution (64-pixel strips), when the table has it.
    static constexpr std::string_view HIRES_COSTUME = "cientista";

    // The body colours that the palette swap replaces, read from the appearance table.
    struct Palette {
        Color skin = Color::from_rgba8(0xc8, 0xa0, 0x80);
        Color skin_shade = Color::from_rgba8(0xa0, 0x78, 0x58);
        Color hair = Color::from_rgba8(0x4a, 0x30, 0x20);
        Color shirt = Color::from_rgba8(0x5a, 0x6a, 0x3a);
        Color shirt_shade = Color::from_rgba8(0x3a, 0x4a, 0x28);
        Color pants = Color::from_rgba8(0x4a, 0x45, 0x52);
    };
    static Palette palette_from(const Json& appearance);

    // One file to write: a picture, or a text (the hand tables).
    struct File {
        // Path under the data root, such as "client/assets/generated/chars/survivor.png".
        std::string path;
        Image image;
        std::string text;
    };

    // A strip and the hand spot of each of its frames ([x, y] in the 32 x 32 grid).
    struct Strip {
        Image image;
        Json hands = Json::array();
    };
    // The strip of one costume file, sex, action and direction ("south", "north", "east",
    // "west"); `hires` paints 64-pixel frames.
    static Strip paint_strip(std::string_view file, std::string_view sex, std::string_view action,
                             std::string_view direction, const Palette& palette, bool hires);
    // The picture shown when art is missing.
    static Image paint_placeholder();

    // Every file for these tables.
    static std::vector<File> paint_all(const Json& costumes, const Json& appearance);
    // Writes every file under the data root; how many were written, or -1 on the first failure.
    static int write_all(const std::filesystem::path& data_root, const Json& costumes,
                         const Json& appearance);
};
