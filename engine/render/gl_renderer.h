#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/batch_builder.h"
#include "engine/render/renderer.h"

// The OpenGL 3.3 core renderer. Needs a current context (Window makes one) for its whole life
// and runs on that context's thread. Each canvas layer is cut into batches (one draw call per
// run of equal page, material, filter and clip); the frame is drawn straight into the window
// when it has the frame's size, else into an offscreen picture copied to the window at the end;
// screen-reading shaders sample a copy of whichever is drawn into. 2D lights are
// gathered into a light map per layer (the canvas tint plus every light, added) that lit items
// multiply by.
class GlRenderer : public Renderer {
  public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the context lacks what the renderer needs (the reason is logged).
    bool ok() const { return _ok; }

    void begin_frame(const FrameInfo& frame) override;
    void begin_layer(const LayerInfo& layer) override;
    void draw_item(const RenderItem& item) override;
    void end_layer() override;
    void end_frame() override;
    bool read_pixels(Image& out) override;
    const RenderStats& stats() const override { return _stats; }
    // Texture pages moved to a fresh GPU texture because queued frames still read the old one.
    uint64_t fresh_texture_uploads() const { return _fresh_uploads; }

    // Puts the last frame in the window's framebuffer (call before swapping).
    void present();

  private:
    struct Uniform {
        int location = -1;
        unsigned type = 0;
        int size = 0;
    };
    struct Program {
        unsigned id = 0;
        bool failed = false;
        bool reads_screen = false;
        // The program places vertices itself: where the commands say is no bound on them.
        bool moves_vertices = false;
        std::unordered_map<std::string, Uniform> uniforms;
        int u_logical_size = -1, u_time = -1, u_viewport = -1, u_unshaded = -1,
            u_screen_to_layer = -1;
        const Material* applied = nullptr;
        uint64_t applied_version = 0;
    };

    Program* _program_for(const Material* material, bool& unshaded);
    bool _build(Program& p, const std::string& name, const std::string& body,
                const std::string& defines = "");
    void _apply_params(Program& p, const Material& m);
    void _bind_page(const TexturePage* page);
    void _upload(TexturePage& page);
    void _ensure_targets();
    bool _direct_target();
    void _draw_lights();
    void _flush();
    void _use(Program& p, bool unshaded);
    // Writes the builder's vertices and indices into this frame's streaming buffers and returns
    // the byte offset of its indices.
    uintptr_t _stream(const BatchBuilder& b);
    void _wait_for_queue();
    // The palette row (from 1) of an item drawn with the palette swap inside the plain program,
    // or 0 when it keeps its own program.
    int _palette_row(const RenderItem& item);
    // Sends the rows added since the last call into this frame's palette table (unit 3).
    void _upload_palettes();

    // Frames the driver may hold queued: frame N starts once frame N - 2 is finished, which
    // bounds the memory a software driver keeps for queued frames.
    static constexpr int FRAMES_IN_FLIGHT = 2;
    // Palette table: per row the pair count, then 32 "from" and 32 "to" colours.
    static constexpr int PALETTE_PAIRS = 32, PALETTE_WIDTH = 1 + 2 * PALETTE_PAIRS,
                         PALETTE_ROWS = 256;
    struct StreamBuffer {
        unsigned vbo = 0, ibo = 0;
        size_t vbo_capacity = 0, ibo_capacity = 0;
        size_t vbo_used = 0, ibo_used = 0;
    };

    bool _ok = false;
    uint64_t _generation = 0;
    uint64_t _fresh_uploads = 0;
    RenderStats _stats;
    RenderStats _building;
    BatchBuilder _builder;
    LayerInfo _layer;
    bool _layer_lit = false;

    unsigned _vao = 0;
    // One pair per frame that may be in flight, plus the one being built; each is written at
    // growing offsets without the driver waiting, since nothing queued still reads it.
    StreamBuffer _streams[FRAMES_IN_FLIGHT + 1];
    void* _fences[FRAMES_IN_FLIGHT + 1] = {};
    uint64_t _frame_number = 0;
    // Frames up to this one are known to be finished by the driver.
    uint64_t _finished_frame = 0;
    unsigned _sampler_nearest = 0, _sampler_linear = 0;
    unsigned _fbo = 0, _color = 0;
    // Framebuffer of the frame in progress: the window's own (0) or the offscreen picture.
    unsigned _target = 0;
    unsigned _window_buffer = 0x0405;  // GL_BACK
    unsigned _light_fbo = 0, _light_tex = 0;
    unsigned _screen_tex = 0;
    unsigned _white_tex = 0;
    unsigned _palette_tex[FRAMES_IN_FLIGHT + 1] = {};
    // This frame's palette rows by material (with the version they were read at), their texels
    // and how many rows the table has received.
    std::unordered_map<const Material*, std::pair<uint64_t, int>> _palette_rows;
    std::vector<float> _palette_texels;
    int _palette_uploaded = 0;
    Vec2i _target_size{0, 0};
    Program _default;
    Program _default_unlit;
    std::map<std::string, std::unique_ptr<Program>> _programs;
};
