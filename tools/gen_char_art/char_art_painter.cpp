/*
 * Paints the character art in code and saves it as PNG strips, portraits and JSON lists of hand
 * positions. write_all saves what paint_all returns, and paint_all calls paint_strip for each
 * costume, sex, action and direction. Each frame starts as a Pose, becomes a layered figure on a
 * 32 x 32 grid, and is then outlined, enlarged if needed, mirrored for west and copied into the
 * strip. Portraits, base bodies and the placeholder reuse the same figure and outline steps.
 */
#include "tools/gen_char_art/char_art_painter.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

#include "engine/io/vfs.h"

namespace {

// Takes 0xRRGGBB; the casts keep the low byte of each shift, so 0xc07830 gives 0xc0, 0x78 and
// 0x30.
Color rgb(uint32_t hex) {
    return Color::from_rgba8(uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex));
}

// Colours that no palette swap touches.
const Color OUTLINE = rgb(0x17151a);
const Color EYE = rgb(0x101014);
const Color SHOE = rgb(0x2b2622);
const Color BELT = rgb(0x3b2e22);
const Color PACK = rgb(0x7a5a34);
const Color PACK_DARK = rgb(0x55391f);
const Color CAP = rgb(0xc07830);
const Color CAP_DARK = rgb(0x8e5520);
const Color TOOL = rgb(0x8c8c90);
const Color CHEF = rgb(0xecebe4);
const Color CHEF_SHADE = rgb(0xc9c7bd);
const Color COAT = rgb(0xe4e6ea);
const Color COAT_SHADE = rgb(0xb4b8c0);
const Color GLASS = rgb(0x2a3a5a);
const Color MISSING = rgb(0xd040c0);
const Color MISSING_DARK = rgb(0x602058);
const Color GREY = rgb(0x8a8790);

enum class View { FRONT, BACK, SIDE };

// Exact writes: the palette swap matches colours exactly, so nothing here blends.
void px(Image& img, int x, int y, Color c) {
    img.set_pixel(x, y, c);
}

// A width or height of zero or less paints nothing.
void rect(Image& img, int x, int y, int w, int h, Color c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            px(img, i, j, c);
}

// A line two pixels thick (the pixel and the one to its right).
void thick_line(Image& img, Vec2i a, Vec2i b, Color c) {
    // Bresenham's line with both ends included. From (11, 16) to (10, 20) err starts at 1 - 4 =
    // -3, and x takes the values 11, 11, 10, 10, 10 as y goes down one row at a time.
    int x0 = a.x, y0 = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    // The bound ends the loop whatever the input; lines on the 32-pixel grid reach their end long
    // before it.
    for (int guard = 0; guard < 256; ++guard) {
        px(img, x0, y0, c);
        px(img, x0 + 1, y0, c);
        if (x0 == b.x && y0 == b.y) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Rings the figure: every clear pixel next to a drawn one (four-neighbourhood) takes the
// outline colour.
void outline(Image& img) {
    // Neighbours are read from an untouched copy. Reading the image being written would count
    // fresh outline pixels as drawn, and the ring would spread right and down.
    const Image src = img;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (src.get_pixel(x, y).a > 0) continue;
            const bool edge = src.get_pixel(x - 1, y).a > 0 || src.get_pixel(x + 1, y).a > 0 ||
                              src.get_pixel(x, y - 1).a > 0 || src.get_pixel(x, y + 1).a > 0;
            if (edge) px(img, x, y, OUTLINE);
        }
    }
}

// Nearest-neighbour enlargement by a whole factor.
Image enlarged(const Image& src, int k) {
    Image out(src.width() * k, src.height() * k);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.set_rgba8(x, y, src.get_rgba8(x / k, y / k));
    return out;
}

// The picture turned a quarter clockwise: the top ends up on the right.
Image turned(const Image& src) {
    // Source pixel (x, y) lands at (height - 1 - y, x): in a 32-pixel figure, (16, 5) in the hair
    // goes to (26, 16).
    Image out(src.height(), src.width());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.set_rgba8(x, y, src.get_rgba8(y, src.height() - 1 - x));
    return out;
}

// One frame's posture in pixels of the small grid, always as if facing east in the side view. The
// hands are absolute positions, so bob does not move them; a branch of pose_of that wants them
// lower must say so.
struct Pose {
    int bob = 0;   // the whole body lowered
    int step = 0;  // leg phase: +1 near leg forward, -1 far leg forward
    Vec2i hand;    // the hand that holds the item (top-left of its 2 x 2 block)
    Vec2i other;   // the free hand
    bool kneel = false;
    bool lying = false;
    bool has_hand = true;
};

// An action without a row gets the default count, so the costume data may name actions unknown
// here.
int frames_of(std::string_view action) {
    for (const auto& row : CharArtPainter::FRAMES) {
        if (row.action == action) return row.frames;
    }
    return CharArtPainter::DEFAULT_FRAMES;
}

// Hand spots of the front view; the back view mirrors them, the side view has its own.
Pose pose_of(View view, std::string_view action, int f) {
    // Starts from both hands at rest and lets the action override what it needs. An unknown action
    // therefore gives a still, standing figure.
    Pose p;
    const bool side = view == View::SIDE;
    Vec2i rest = side ? Vec2i{17, 21} : Vec2i{10, 21};
    Vec2i rest_other = side ? Vec2i{14, 21} : Vec2i{20, 21};
    p.hand = rest;
    p.other = rest_other;
    // Frames past the end of the list hold its last entry: with three spots, frame 5 uses the
    // third.
    auto pick = [f](std::initializer_list<Vec2i> list) {
        return *(list.begin() + std::min<size_t>(size_t(f), list.size() - 1));
    };
    if (action == "idle") {
        p.bob = (f % 4) >= 2 ? 1 : 0;
    } else if (action == "walk") {
        // A cycle of four frames: one leg forward, passing, the other forward, passing. The body
        // sinks on the passing frames. At step 1 the side view puts the hands at x 19 and 12; the
        // front view puts them at y 20 and 22.
        static constexpr int STEPS[] = {1, 0, -1, 0};
        p.step = STEPS[f % 4];
        p.bob = f % 2;
        if (side) {
            p.hand = {17 + 2 * p.step, 21};
            p.other = {14 - 2 * p.step, 21};
        } else {
            p.hand = {10, 21 - p.step};
            p.other = {20, 21 + p.step};
        }
    } else if (action == "attack") {
        p.hand = side ? pick({{13, 11}, {21, 14}, {21, 21}}) : pick({{9, 11}, {11, 19}, {13, 24}});
    } else if (action == "gather") {
        static constexpr int BOB[] = {1, 2, 1};
        p.bob = BOB[std::min(f, 2)];
        p.hand = side ? pick({{19, 23}, {20, 26}, {19, 24}}) : pick({{11, 23}, {12, 26}, {11, 24}});
        p.other =
            side ? pick({{16, 23}, {17, 26}, {16, 24}}) : pick({{19, 23}, {18, 26}, {19, 24}});
    } else if (action == "shoot") {
        p.hand = side ? pick({{21, 18}, {20, 18}, {21, 18}}) : pick({{13, 20}, {13, 19}, {13, 20}});
        p.other =
            side ? pick({{19, 19}, {18, 19}, {19, 19}}) : pick({{16, 20}, {16, 19}, {16, 20}});
    } else if (action == "craft") {
        // Even frames raise the working hand to y 17 and odd ones drop it to 21, while the other
        // hand stays put.
        const bool up = f % 2 == 0;
        p.hand = side ? Vec2i{20, up ? 17 : 21} : Vec2i{12, up ? 17 : 21};
        p.other = side ? Vec2i{18, 21} : Vec2i{17, 21};
    } else if (action == "die") {
        // Sagging, kneeling, then lying from frame 2 on, so a longer strip stays down. A lying
        // frame has no hand, which keeps it out of the recorded hand positions.
        if (f == 0) p.bob = 1;
        if (f == 1) {
            p.bob = 3;
            p.kneel = true;
            p.hand = side ? Vec2i{18, 24} : Vec2i{10, 24};
            p.other = side ? Vec2i{15, 24} : Vec2i{20, 24};
        }
        if (f >= 2) {
            p.lying = true;
            p.has_hand = false;
        }
    }
    // The hand is two pixels wide and stored by its left column, so mirroring on a 32-pixel grid
    // is 30 - x, not 31 - x: columns 10 and 11 become 20 and 21.
    if (view == View::BACK) {
        p.hand = {30 - p.hand.x, p.hand.y};
        p.other = {30 - p.other.x, p.other.y};
    }
    return p;
}

void hand_block(Image& img, Vec2i h, Color skin) {
    rect(img, h.x, h.y, 2, 2, skin);
}

void arm(Image& img, Vec2i shoulder, Vec2i hand, const CharArtPainter::Palette& pal) {
    // The sleeve ends on the row above the hand. The hand is painted second because a raised arm,
    // as in the first attack frame, crosses the hand's rows on its way up.
    thick_line(img, shoulder, {hand.x, hand.y - 1}, pal.shirt_shade);
    hand_block(img, hand, pal.skin);
}

// The legs from the hips down; feet stay on the ground whatever the bob.
void legs(Image& img, View view, const Pose& p, const CharArtPainter::Palette& pal) {
    // The hips sink with the bob but the soles do not, so the legs get shorter: three rows at bob
    // 0, two at bob 1. Kneeling at bob 3 gives 26 - 28 + 1 = -1, which is held at zero and leaves
    // just hips and shoes.
    const int hip = 23 + p.bob;
    if (view == View::SIDE) {
        rect(img, 13, hip, 6, 2, pal.pants);
        // A step spreads the legs, to x 12 and 17 at step 1. The far leg is painted first so that
        // the near one covers it where they overlap.
        const int far_x = 14 - 2 * p.step, near_x = 15 + 2 * p.step;
        for (int x : {far_x, near_x}) {
            const int top = hip + 2;
            const int bottom = p.kneel ? 26 : 27;
            rect(img, x, top, 3, std::max(0, bottom - top + 1), pal.pants);
            rect(img, x, bottom + 1, 4, 2, SHOE);
        }
        return;
    }
    rect(img, 12, hip, 8, 2, pal.pants);
    for (int side = 0; side < 2; ++side) {
        const int x = side == 0 ? 12 : 17;
        // In the front and back views a step lifts one foot by a pixel.
        const int lift = (side == 0 && p.step > 0) || (side == 1 && p.step < 0) ? 1 : 0;
        const int bottom = (p.kneel ? 26 : 27) - lift;
        const int top = hip + 2;
        rect(img, x, top, 3, std::max(0, bottom - top + 1), pal.pants);
        rect(img, x, bottom + 1, 3, 2, SHOE);
    }
}

void torso(Image& img, View view, const Pose& p, const CharArtPainter::Palette& pal) {
    // Shirt rows 15 to 21 and the belt on row 22 meet the hips that legs starts at row 23. All
    // three add the same bob, so no gap opens between them.
    const int top = 15 + p.bob;
    if (view == View::SIDE) {
        rect(img, 13, top, 6, 7, pal.shirt);
        rect(img, 13, top, 1, 7, pal.shirt_shade);
        rect(img, 13, top + 6, 6, 1, pal.shirt_shade);
        rect(img, 13, top + 7, 6, 1, BELT);
        return;
    }
    rect(img, 12, top, 8, 7, pal.shirt);
    rect(img, 12, top, 1, 7, pal.shirt_shade);
    rect(img, 19, top, 1, 7, pal.shirt_shade);
    rect(img, 12, top + 6, 8, 1, pal.shirt_shade);
    rect(img, 12, top + 7, 8, 1, BELT);
}

void head(Image& img, View view, const Pose& p, bool female, const CharArtPainter::Palette& pal) {
    // Skin goes first, then its shade, then hair over both. The neck on row 14 closes the gap
    // between the chin on row 13 and the shirt on row 15.
    const int b = p.bob;
    if (view == View::SIDE) {
        rect(img, 14, 7 + b, 6, 7, pal.skin);
        rect(img, 14, 13 + b, 6, 1, pal.skin_shade);
        px(img, 20, 11 + b, pal.skin);  // nose
        px(img, 18, 10 + b, EYE);
        rect(img, 15, 14 + b, 3, 1, pal.skin_shade);  // neck
        rect(img, 14, 5 + b, 6, 2, pal.hair);
        rect(img, 13, 6 + b, 3, 6, pal.hair);
        if (female) rect(img, 13, 12 + b, 2, 4, pal.hair);
        return;
    }
    rect(img, 13, 7 + b, 6, 7, pal.skin);
    rect(img, 18, 7 + b, 1, 7, pal.skin_shade);
    rect(img, 13, 13 + b, 6, 1, pal.skin_shade);
    rect(img, 15, 14 + b, 2, 1, pal.skin_shade);  // neck
    rect(img, 13, 5 + b, 6, 2, pal.hair);
    rect(img, 12, 6 + b, 1, 3, pal.hair);
    rect(img, 19, 6 + b, 1, 3, pal.hair);
    if (view == View::FRONT) {
        rect(img, 13, 7 + b, 4, 1, pal.hair);  // fringe
        px(img, 14, 10 + b, EYE);
        px(img, 17, 10 + b, EYE);
        if (female) {
            rect(img, 12, 9 + b, 1, 6, pal.hair);
            rect(img, 19, 9 + b, 1, 6, pal.hair);
        }
    } else {
        // From behind, hair replaces the face down to row 12; long hair goes on to row 15, over
        // the neck and the collar.
        rect(img, 13, 7 + b, 6, 6, pal.hair);
        if (female) rect(img, 13, 13 + b, 6, 3, pal.hair);
    }
}

// What each costume wears, in colours of its own: the body layer goes under the head, the head
// layer (hats) over it.
void costume_over(Image& img, std::string_view file, View view, const Pose& p, bool head_layer) {
    // Three names have costumes of their own; any other name, not just "survivor", falls through
    // to the backpack.
    const int b = p.bob;
    const bool side = view == View::SIDE;
    if (file == "mecanico") {
        if (head_layer) {
            // A cap with its visor toward the facing.
            rect(img, side ? 14 : 13, 4 + b, 6, 2, CAP);
            if (view == View::FRONT) rect(img, 13, 6 + b, 6, 1, CAP_DARK);
            if (side) rect(img, 19, 6 + b, 2, 1, CAP_DARK);
        } else {
            rect(img, side ? 13 : 12, 22 + b, side ? 6 : 8, 1, TOOL);  // tool belt
        }
    } else if (file == "cozinheiro") {
        if (head_layer) {
            rect(img, side ? 14 : 13, 1 + b, 6, 5, CHEF);
            rect(img, side ? 14 : 13, 5 + b, 6, 1, CHEF_SHADE);
        } else if (view == View::FRONT) {
            // The height shrinks by the bob so that the hem stays put: 17 + b plus 9 - b always
            // ends on row 25.
            rect(img, 14, 17 + b, 4, 9 - b, CHEF);  // apron
        } else if (side) {
            rect(img, 17, 17 + b, 2, 9 - b, CHEF);
        }
    } else if (file == "cientista") {
        if (head_layer) return;
        // A lab coat down to the knees; the glasses are added at full resolution.
        if (side) {
            // Ten rows from the shoulders hide the shirt, the belt and the hips. Unlike the apron,
            // the coat sinks whole with the bob.
            rect(img, 13, 15 + b, 6, 10, COAT);
            rect(img, 13, 15 + b, 1, 10, COAT_SHADE);
        } else {
            rect(img, 12, 15 + b, 8, 10, COAT);
            if (view == View::FRONT) rect(img, 15, 15 + b, 2, 10, COAT_SHADE);
        }
    } else if (!head_layer) {
        // The survivor's backpack: straps in front, the pack on the back.
        if (view == View::FRONT) {
            rect(img, 13, 15 + b, 1, 6, PACK_DARK);
            rect(img, 18, 15 + b, 1, 6, PACK_DARK);
        } else if (view == View::BACK) {
            rect(img, 13, 15 + b, 6, 6, PACK);
            rect(img, 13, 15 + b, 6, 1, PACK_DARK);
            rect(img, 13, 20 + b, 6, 1, PACK_DARK);
        } else {
            rect(img, 11, 15 + b, 2, 6, PACK);
            rect(img, 11, 15 + b, 2, 1, PACK_DARK);
        }
    }
}

// One standing (or kneeling) 32 x 32 figure, not yet outlined.
Image figure(std::string_view file, bool female, View view, const Pose& p,
             const CharArtPainter::Palette& pal, bool costume) {
    Image img(CharArtPainter::FRAME, CharArtPainter::FRAME);
    const int b = p.bob;
    // The shoulders swap sides in the back view, matching the mirrored hands from pose_of, so each
    // arm stays on its own side of the body.
    const Vec2i near_shoulder = view == View::SIDE   ? Vec2i{16, 16 + b}
                                : view == View::BACK ? Vec2i{19, 16 + b}
                                                     : Vec2i{11, 16 + b};
    const Vec2i far_shoulder = view == View::SIDE   ? Vec2i{14, 16 + b}
                               : view == View::BACK ? Vec2i{11, 16 + b}
                                                    : Vec2i{19, 16 + b};
    // From the side the far arm is painted first and disappears behind the body. In the other
    // views it comes after the torso and head, and the arm with the item is always last, on top.
    if (view == View::SIDE) arm(img, far_shoulder, p.other, pal);
    legs(img, view, p, pal);
    torso(img, view, p, pal);
    if (costume) costume_over(img, file, view, p, false);
    head(img, view, p, female, pal);
    if (costume) costume_over(img, file, view, p, true);
    if (view != View::SIDE) arm(img, far_shoulder, p.other, pal);
    arm(img, near_shoulder, p.hand, pal);
    return img;
}

// East and west share the side view, which is drawn facing east; paint_strip flips it for west.
// Any other word, "south" included, gives the front.
View view_of(std::string_view direction) {
    if (direction == "north") return View::BACK;
    if (direction == "east" || direction == "west") return View::SIDE;
    return View::FRONT;
}

// Glasses drawn on a 64-pixel frame, where a pixel of the small grid is two.
void glasses(Image& img, View view, int bob) {
    // Row 10 + bob is the eye row of the small grid. The front eyes at x 14 and 17 become columns
    // 28 to 29 and 34 to 35, each inside a lens four wide. The back view gets no glasses.
    const int y = (10 + bob) * 2;
    if (view == View::FRONT) {
        rect(img, 27, y - 1, 4, 3, GLASS);
        rect(img, 33, y - 1, 4, 3, GLASS);
        rect(img, 31, y, 2, 1, GLASS);
    } else if (view == View::SIDE) {
        rect(img, 35, y - 1, 4, 3, GLASS);
    }
}

// These names from the JSON become parts of file paths, so separators and dots must not get
// through: "a/b", ".." and an empty name are all turned down.
bool plain(std::string_view s) {
    return !s.empty() && s.size() <= 128 && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::string sex_word(bool female) {
    return female ? "female" : "male";
}

}  // namespace

// Reads the colours the sprites are drawn in from each part's "from" list. A missing or unreadable
// entry leaves the Palette's default in place.
CharArtPainter::Palette CharArtPainter::palette_from(const Json& appearance) {
    Palette p;
    auto take = [&](std::string_view part, size_t i, Color& out) {
        const Json& from = jarr(jobj(appearance, part), "from");
        if (i >= from.size() || !from[i].is_string()) return;
        // An impossible colour is passed as the fallback, so a failed parse can be told from a
        // real colour such as black.
        const Color miss(-1, -1, -1, -1);
        const Color c = Color::from_hex(as_str(from[i]), miss);
        if (!(c == miss)) out = c;
    };
    take("skin", 0, p.skin);
    take("skin", 1, p.skin_shade);
    take("hair", 0, p.hair);
    take("shirt", 0, p.shirt);
    take("shirt", 1, p.shirt_shade);
    take("pants", 0, p.pants);
    return p;
}

CharArtPainter::Strip CharArtPainter::paint_strip(std::string_view file, std::string_view sex,
                                                  std::string_view action,
                                                  std::string_view direction,
                                                  const Palette& palette, bool hires) {
    const bool female = sex == "female";
    const bool west = direction == "west";
    const View view = view_of(direction);
    const int n = frames_of(action);
    const int k = hires ? 2 : 1;
    Strip out;
    // Frames lie side by side from left to right: three frames at double size make a strip of 192
    // x 64.
    out.image = Image(FRAME * k * n, FRAME * k);
    for (int f = 0; f < n; ++f) {
        const Pose p = pose_of(view, action, f);
        Image frame;
        if (p.lying) {
            // Fallen: the side figure laid on the ground, head toward the facing.
            Image body =
                figure(file, female, View::SIDE, pose_of(View::SIDE, "idle", 0), palette, true);
            // Turning maps the figure's columns 11 to 20 onto the same rows; the shift by 7 then
            // lowers it to rows 18 to 27, near where the feet stand.
            Image flat = turned(body);
            frame = Image(FRAME, FRAME);
            frame.blit(flat, {0, 0, FRAME, FRAME - 7}, {0, 7});
        } else {
            frame = figure(file, female, view, p, palette, true);
        }
        // Outlining comes before the enlargement, so the ring is doubled along with everything
        // else. The glasses come after it, because their bridge is a single fine row.
        outline(frame);
        if (hires) {
            frame = enlarged(frame, 2);
            if (file == HIRES_COSTUME && !p.lying) glasses(frame, view, p.bob);
        }
        // Flipping each frame, not the finished strip, keeps the frames in order. It also has to
        // follow the glasses, so that they turn with the face.
        if (west) frame.flip_x();
        out.image.blit(frame, {0, 0, frame.width(), frame.height()}, {f * FRAME * k, 0});
        // Positions stay on the 32-pixel grid even when the strip is doubled. Lying frames add
        // nothing, so the list for "die" stops after two entries.
        if (p.has_hand) {
            const int x = west ? 31 - p.hand.x : p.hand.x;
            out.hands.push_back(Json::array({x, p.hand.y}));
        }
    }
    return out;
}

Image CharArtPainter::paint_placeholder() {
    // A grey figure on a magenta chequer: plainly art that is missing.
    Image img(FRAME, FRAME);
    for (int y = 0; y < FRAME; ++y)
        for (int x = 0; x < FRAME; ++x)
            px(img, x, y, ((x / 4 + y / 4) % 2) ? MISSING : MISSING_DARK);
    Palette grey;
    // With all palette colours the same, only the eyes, belt, shoes and outline give the figure
    // its shape.
    grey.skin = grey.skin_shade = grey.hair = grey.shirt = grey.shirt_shade = grey.pants = GREY;
    Image body = figure("", false, View::FRONT, pose_of(View::FRONT, "idle", 0), grey, false);
    outline(body);
    // Blending lets the chequer show through the clear pixels around the body.
    img.blend(body, {0, 0, FRAME, FRAME}, {0, 0});
    return img;
}

std::vector<CharArtPainter::File> CharArtPainter::paint_all(const Json& costumes,
                                                            const Json& appearance) {
    const Palette pal = palette_from(appearance);
    std::vector<std::string> actions;
    // The built-in actions apply only when "actions" is not an object. An empty object is taken at
    // its word: no strips, but still portraits and hand files.
    if (const Json& a = jget(costumes, "actions"); a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (plain(it.key())) actions.push_back(it.key());
    } else {
        actions = {"idle", "walk", "attack"};
    }
    std::vector<std::string> directions;
    // West is not among the defaults, so it gets strips of its own only when the data lists it.
    if (const Json& d = jget(costumes, "directions"); d.is_array()) {
        for (const Json& v : d)
            if (plain(as_str(v))) directions.push_back(as_str(v));
    } else {
        directions = {"south", "north", "east"};
    }
    // Each costume file once, the default costume's first.
    std::vector<std::string> files;
    for (const Json& c : jarr(costumes, "costumes")) {
        // An entry without a file counts as "survivor", and the search below drops repeats while
        // keeping the order of first appearance.
        const std::string file = jstr(c, "file", "survivor");
        if (plain(file) && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    if (files.empty()) files.push_back("survivor");

    const std::string dir = "client/assets/generated/chars/";
    std::vector<File> out;
    for (const std::string& file : files) {
        const bool hires = file == HIRES_COSTUME;
        for (bool female : {false, true}) {
            const std::string sex = sex_word(female);
            Json hands = Json::object();
            for (const std::string& action : actions) {
                for (const std::string& direction : directions) {
                    Strip s = paint_strip(file, sex, action, direction, pal, hires);
                    // Keys look like "walk_south". An action whose frames record no hand gets no
                    // key at all.
                    if (!s.hands.empty()) hands[action + "_" + direction] = s.hands;
                    out.push_back({dir + file + "_" + sex + "_" + action + "_" + direction + ".png",
                                   std::move(s.image),
                                   {}});
                }
            }
            // Each File carries either an image or a text. write_all tells them apart by the empty
            // image, so an entry must not fill in both.
            out.push_back({dir + file + "_" + sex + "_hands.json", {}, JsonIo::dump(hands) + "\n"});
            // The portrait of creation: the idle figure facing the viewer.
            Image portrait =
                figure(file, female, View::FRONT, pose_of(View::FRONT, "idle", 0), pal, true);
            outline(portrait);
            out.push_back({dir + file + "_" + sex + ".png", std::move(portrait), {}});
        }
    }
    // The base bodies the sex options name, without any costume. A body named like a portrait
    // ("survivor_male" is both) is that portrait.
    std::set<std::string> bodies;
    // Cuts the folder and the four characters of ".png", leaving names like "survivor_male". The
    // hand files keep a trailing dot this way, and plain allows no dots, so they cannot match a
    // sprite name.
    for (const File& f : out)
        bodies.insert(f.path.substr(dir.size(), f.path.size() - dir.size() - 4));
    const Json& sexes = jarr(jobj(appearance, "sex"), "options");
    for (size_t i = 0; i < sexes.size(); ++i) {
        const std::string sprite = jstr(sexes[i], "sprite", "survivor_male");
        // The insert both tests and records the name, so two options sharing a sprite produce one
        // file, painted for the first of them.
        if (!plain(sprite) || !bodies.insert(sprite).second) continue;
        // The place in the list decides the body: the second option is painted female, whatever
        // its sprite is called.
        Image body = figure("", i == 1, View::FRONT, pose_of(View::FRONT, "idle", 0), pal, false);
        outline(body);
        out.push_back({dir + sprite + ".png", std::move(body), {}});
    }
    out.push_back({"client/assets/chars/survivor_test.png", paint_placeholder(), {}});
    return out;
}

int CharArtPainter::write_all(const std::filesystem::path& data_root, const Json& costumes,
                              const Json& appearance) {
    // Everything is painted before the first file is written. The first failed write ends the run
    // with -1 and leaves the earlier files on disk; otherwise the result is the number written.
    int written = 0;
    for (const File& f : paint_all(costumes, appearance)) {
        const auto path = data_root / f.path;
        // The error code keeps create_directories from throwing. It is not looked at, because a
        // folder that could not be made shows up as a failed write just below.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        const bool ok = f.image.empty() ? Vfs::write_file_atomic(path, f.text, false)
                                        : f.image.save_png(path.string());
        if (!ok) return -1;
        ++written;
    }
    return written;
}
