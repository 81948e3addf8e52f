#pragma once
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/scene/node_2d.h"

class Camera2D;
class ZoneMap;

// The colour mood of a place: a layer over the whole view whose shader re-colours what lies
// behind it (tint, saturation, contrast, vignette and haze). The grade is chosen per zone id
// prefix, else per biome, else per colour band, from the "grading" section of the atmosphere
// table, once at zone load. Main thread only.
class ScreenGrade : public Node2D {
  public:
    // In front of the whole world, the lightning flash included.
    static constexpr int Z = 4090;
    // The rectangle reaches this far beyond the view on every side.
    static constexpr float MARGIN = 8.0f;
    static constexpr const char* SHADER = "screen_grade";

    // The grade of a zone and its colour band ("" when unlisted), not yet in the scene; nullptr
    // at the level Off or when no grade applies.
    static std::unique_ptr<ScreenGrade> create(std::shared_ptr<ZoneMap> map,
                                               const std::string& band);

    ScreenGrade();

    // The rectangle drawn this frame: the current camera's view grown by MARGIN; empty
    // without a camera.
    static Rect2 cover_rect();

    void process(double delta) override;

  protected:
    void draw() override;
};
