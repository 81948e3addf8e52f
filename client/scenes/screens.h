#pragma once

// The table of the client's whole screens: registers each screen that exists with
// ScreenRegistry under its path, with its builder and, where it is worth it, the reader of what
// it needs ahead of time. Called once at start, before the first screen opens.
class Screens {
  public:
    Screens() = delete;

    // Registers every screen (again, replacing earlier entries).
    static void install();
};
