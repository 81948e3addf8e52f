#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"

// How an item's pixels combine with what lies beneath.
enum class BlendMode { MIX, ADD };

// How an item is drawn: a shader program by name (none = the plain one) with named parameters,
// the blend mode and the "unshaded" flag (2D lights and the canvas tint leave it alone). One
// material may be shared by many items; a change shows on all of them.
class Material {
  public:
    using Param = std::variant<float, int, Color, Vec2, std::vector<Color>, std::vector<float>>;

    // The exact-colour palette swap (parameters "color_count", "from_colors", "to_colors"): a
    // pixel equal to a "from" colour is drawn in its "to" colour. The GL renderer runs it inside
    // its plain program, so that recoloured pictures batch with everything else.
    static constexpr std::string_view PALETTE_SWAP = "palette_swap";

    // A material of the named shader ("" = the plain one).
    static std::shared_ptr<Material> create(std::string shader = "");
    // A plain material that ignores lights.
    static std::shared_ptr<Material> create_unshaded(BlendMode blend = BlendMode::MIX);

    const std::string& shader() const { return _shader; }
    void set_shader(std::string name);
    // Sets a named parameter (a uniform of the same name in the program).
    void set_param(const std::string& name, Param value);
    // The parameter, or nullptr when it was never set.
    const Param* param(const std::string& name) const;
    // A real parameter; the fallback when unset or of another kind.
    float param_float(const std::string& name, float fallback = 0.0f) const;
    const std::map<std::string, Param>& params() const { return _params; }

    bool unshaded() const { return _unshaded; }
    void set_unshaded(bool on);
    BlendMode blend() const { return _blend; }
    void set_blend(BlendMode mode);

    // A copy with the same shader and parameters (not shared).
    std::shared_ptr<Material> duplicate() const;
    // Moves on every change (renderers refresh uniforms when it moves). Numbers are unique
    // across every material of the run, so a new material that lands where a freed one lived is
    // never taken for it.
    uint64_t version() const { return _version; }

  private:
    std::string _shader;
    std::map<std::string, Param> _params;
    bool _unshaded = false;
    BlendMode _blend = BlendMode::MIX;
    static uint64_t _next_version();

    uint64_t _version = _next_version();
};
