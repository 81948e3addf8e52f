#pragma once

// Where text sits across the width, and down the height, of its box.
enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };
