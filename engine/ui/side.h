#pragma once

// The four sides of a rectangle, in the order margins and offsets are listed.
enum class Side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };

// The four sides in order, for loops.
inline constexpr Side ALL_SIDES[4] = {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM};

inline constexpr int side_index(Side s) {
    return static_cast<int>(s);
}
