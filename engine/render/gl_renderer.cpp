/*
 * Draws 2D layers with OpenGL 3.3: items become vertices and batches, and each non-empty batch
 * list goes out as a run of indexed draw calls. A frame runs begin_frame, then begin_layer,
 * draw_item and end_layer for each layer, then end_frame and present. draw_item mostly fills a
 * shared builder; end_layer flushes it, after begin_layer has prepared the light map that the
 * flush samples. Vertex, index and palette storage rotates by frame number, and fences tell when a
 * frame's storage may be written again. Materials select programs that are built on first use and
 * kept by shader name.
 */
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/shader_library.h"
#include "engine/render/tessellator.h"
#include "engine/render/shape_pictures.h"
#include "engine/render/text_pictures.h"
#include "engine/render/texture_atlas.h"

namespace {
// Each renderer takes its own number from here. Texture pages store that number beside their GL
// handle, so a handle made by another renderer is recognised and not reused or deleted.
std::atomic<uint64_t> g_generation{1};

// GLSL wants the version line ahead of everything but comments and blanks, so _build puts this
// first and the defines after it.
const char* VERSION = "#version 330 core\n";

// The shader body follows this text in the vertex stage, so it can call quad_local and to_layer.
// The VERTEX macro lets one body hold code for both stages.
const char* VERTEX_PRELUDE = R"(#define VERTEX 1
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_region;
// The palette row and the texel-centre mark, in one attribute and one varying: the software
// driver's triangle set-up costs per varying.
layout(location = 4) in vec2 a_marks;
uniform vec2 u_logical_size;
uniform float u_time;
uniform mat3 u_screen_to_layer;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_region;
out vec2 v_screen;
out vec2 v_layer;
flat out vec2 v_marks;
// Position of the vertex inside its quad's texture region, 0 to 1.
vec2 quad_local() { return (a_uv - a_region.xy) / (a_region.zw - a_region.xy); }
vec2 to_layer(vec2 p) { return (u_screen_to_layer * vec3(p, 1.0)).xy; }
)";

// Logical positions have y growing downwards, clip space has it upwards, hence the reversed y
// term. In a 320 by 180 view, the point (160, 45) becomes x = 160 / 320 * 2 - 1 = 0 and y = 1 - 45
// / 180 * 2 = 0.5.
const char* VERTEX_MAIN = R"(
void main() {
    vec2 pos = a_pos;
#ifdef HAS_VERTEX_POS
    pos = vertex_pos(pos);
#endif
    v_uv = a_uv;
    v_color = a_color;
    v_region = a_region;
    v_marks = a_marks;
    v_screen = pos;
    v_layer = to_layer(pos);
    gl_Position = vec4(pos.x / u_logical_size.x * 2.0 - 1.0, 1.0 - pos.y / u_logical_size.y * 2.0, 0.0, 1.0);
}
)";

// The light map and the screen copy have the target's pixel size, so dividing gl_FragCoord by
// u_viewport finds the texel under the pixel being drawn. Names declared here are already taken
// when a shader body is added after it.
const char* FRAGMENT_PRELUDE = R"(#define FRAGMENT 1
in vec2 v_uv;
in vec4 v_color;
in vec4 v_region;
in vec2 v_screen;
in vec2 v_layer;
flat in vec2 v_marks;
uniform sampler2D u_tex;
uniform sampler2D u_lightmap;
uniform sampler2D u_screen_tex;
uniform vec2 u_viewport;
uniform vec2 u_logical_size;
uniform float u_time;
uniform int u_unshaded;
out vec4 frag_color;
// Light reaching this pixel (canvas tint plus lights); white for unshaded items.
#ifdef ALWAYS_UNSHADED
vec3 light() { return vec3(1.0); }
#else
vec3 light() { return u_unshaded != 0 ? vec3(1.0) : texture(u_lightmap, gl_FragCoord.xy / u_viewport).rgb; }
#endif
vec4 lit(vec4 c) { return vec4(c.rgb * light(), c.a); }
// The picture drawn so far under this pixel.
vec4 screen_color() { return texture(u_screen_tex, gl_FragCoord.xy / u_viewport); }
// Position inside the texture region, 0 to 1, and back to page coordinates.
vec2 local_uv() { return (v_uv - v_region.xy) / (v_region.zw - v_region.xy); }
vec2 region_uv(vec2 t) { return mix(v_region.xy, v_region.zw, t); }
)";

// The plain program also runs the exact-colour palette swap of recoloured pictures (a row of
// u_palette holds the pair count, the "from" colours and the "to" colours; the first equal pair
// wins, with half an 8-bit step of tolerance per channel, and opacity is kept) and samples
// pixel-art pictures at their texel centres, which the linear sampler returns unblended.
const char* DEFAULT_BODY = R"(
#ifdef FRAGMENT
uniform sampler2D u_palette;
vec4 swapped(vec4 c, int row) {
    if (c.a <= 0.0) return c;
    int n = min(int(texelFetch(u_palette, ivec2(0, row), 0).r + 0.5), 32);
    for (int i = 0; i < n; ++i) {
        vec3 d = abs(c.rgb - texelFetch(u_palette, ivec2(1 + i, row), 0).rgb);
        if (max(d.r, max(d.g, d.b)) < 0.5 / 255.0 + 1e-4) {
            c.rgb = texelFetch(u_palette, ivec2(33 + i, row), 0).rgb;
            break;
        }
    }
    return c;
}
vec4 shade() {
    vec2 uv = v_uv;
    if (v_marks.y > 0.5) {
        vec2 size = vec2(textureSize(u_tex, 0));
        uv = (floor(uv * size) + 0.5) / size;
    }
    vec4 c = texture(u_tex, uv);
    if (v_marks.x > 0.5) c = swapped(c, int(v_marks.x + 0.5) - 1);
    return lit(c * v_color);
}
#endif
)";

// The body must define shade() for the fragment stage; without it this text does not compile and
// the program is marked as failed.
const char* FRAGMENT_MAIN = R"(
void main() { frag_color = shade(); }
)";

// Gives the shader name, or 0 after deleting a shader that did not compile. The log is written
// only on failure and holds what fits in the 2048-byte buffer.
unsigned compile(GLenum kind, const std::string& text, std::string& log) {
    unsigned s = glCreateShader(kind);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof buf, &n, buf);
        log.assign(buf, static_cast<size_t>(std::max(0, n)));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Only a single float or an array of floats reports GL_FLOAT; vectors have types of their own and
// give false here.
bool is_float_kind(unsigned t) {
    return t == GL_FLOAT;
}

// The palette row and the texel-centre mark go to the GPU as one two-float attribute.
static_assert(offsetof(Vertex, nearest) == offsetof(Vertex, palette) + sizeof(float));

// Points the bound vertex array's attributes at a vertex buffer.
void point_attributes(unsigned vbo) {
    // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the call, so
    // the bind must come first.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, region)));
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, palette)));
}

// Appends bytes to a streaming buffer bound at `target`, growing it when full; returns where
// they went. The range written is one no queued frame reads, so the driver need not wait.
size_t append(GLenum target, unsigned buffer, size_t& capacity, size_t& used, const void* data,
              size_t bytes) {
    // Within a frame `used` only moves forward, or restarts at 0 in new storage, so two appends do
    // not overlap. begin_frame rewinds it after _wait_for_queue has dealt with the older frame
    // that used this buffer; the unsynchronized mapping below depends on that order.
    glBindBuffer(target, buffer);
    if (used + bytes > capacity) {
        // Draws already issued this frame keep the storage they were given.
        capacity = std::max({capacity * 2, bytes, size_t{256} << 10});
        // Passing null gives the buffer new, unfilled storage, which is why writing restarts at 0.
        // From capacity 0, a first append of 1,000 bytes reserves 256 KiB; if 300,000 bytes then
        // do not fit, the capacity doubles to 512 KiB.
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        used = 0;
    }
    size_t at = used;
    void* dst = glMapBufferRange(
        target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (dst) {
        std::memcpy(dst, data, bytes);
        glUnmapBuffer(target);
    } else {
        // Mapping can fail and give null; the plain copy puts the same bytes in the same place,
        // though the driver may wait for it.
        glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
    }
    used = at + bytes;
    return at;
}
}  // namespace

GlRenderer::GlRenderer() {
    _generation = g_generation++;
    if (epoxy_gl_version() < 33) {
        Log::error("GlRenderer: OpenGL 3.3 is needed, the context offers " +
                   std::to_string(epoxy_gl_version() / 10) + "." +
                   std::to_string(epoxy_gl_version() % 10));
        // Leaving early skips the line that sets _ok. The frame methods test that flag before
        // their GL work, so such a renderer still counts frames and items but draws nothing.
        return;
    }
    glGenVertexArrays(1, &_vao);
    // The enabled attributes, their pointers and the index buffer binding belong to the vertex
    // array, so it must be bound before any of them is set.
    glBindVertexArray(_vao);
    for (StreamBuffer& b : _streams) {
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
    }
    // Five attributes, matching layout locations 0 to 4 in the vertex prelude and the five
    // pointers set in point_attributes and _stream.
    for (GLuint i = 0; i < 5; ++i)
        glEnableVertexAttribArray(i);
    point_attributes(_streams[0].vbo);

    // A sampler bound to a texture unit overrides the texture's own filter and wrap settings, so
    // one page can be drawn smooth in one batch and sharp in the next.
    glGenSamplers(1, &_sampler_nearest);
    glGenSamplers(1, &_sampler_linear);
    for (unsigned s : {_sampler_nearest, _sampler_linear}) {
        GLint f = s == _sampler_nearest ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, f);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // One white texel stands in wherever a batch has no page: sampling it gives 1, so the vertex
    // colour comes through unchanged. It also fills the light and screen units when those are not
    // needed.
    glGenTextures(1, &_white_tex);
    glBindTexture(GL_TEXTURE_2D, _white_tex);
    const uint32_t white = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // One palette table per frame in flight, like the vertex streams: a frame's rows are written
    // into a table no queued frame still reads.
    glGenTextures(FRAMES_IN_FLIGHT + 1, _palette_tex);
    for (unsigned tex : _palette_tex) {
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, PALETTE_WIDTH, PALETTE_ROWS, 0, GL_RGBA,
                     GL_FLOAT, nullptr);
        // GL's default minifying filter expects mipmaps; with a single level the table would count
        // as incomplete and texelFetch would not return its rows.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }

    // Most of a frame is unlit plain pictures: a program that never looks at the light map
    // lets the driver drop the unused inputs and take its quickest path for them.
    if (!_build(_default, "", DEFAULT_BODY) ||
        !_build(_default_unlit, "", DEFAULT_BODY, "#define ALWAYS_UNSHADED 1\n")) {
        Log::error("GlRenderer: the built-in program does not compile");
        return;
    }
    _ok = true;
}

// The GL context must be current here, since every name below is deleted through it.
GlRenderer::~GlRenderer() {
    for (auto& [name, p] : _programs) {
        if (p->id) glDeleteProgram(p->id);
    }
    if (_default.id) glDeleteProgram(_default.id);
    if (_default_unlit.id) glDeleteProgram(_default_unlit.id);
    unsigned textures[] = {_color, _light_tex, _screen_tex, _white_tex};
    glDeleteTextures(4, textures);
    glDeleteTextures(FRAMES_IN_FLIGHT + 1, _palette_tex);
    unsigned fbos[] = {_fbo, _light_fbo};
    glDeleteFramebuffers(2, fbos);
    glDeleteSamplers(1, &_sampler_nearest);
    glDeleteSamplers(1, &_sampler_linear);
    for (StreamBuffer& b : _streams) {
        glDeleteBuffers(1, &b.vbo);
        glDeleteBuffers(1, &b.ibo);
    }
    for (void*& f : _fences) {
        if (f) glDeleteSync(static_cast<GLsync>(f));
        f = nullptr;
    }
    glDeleteVertexArrays(1, &_vao);
}

// Joins version, defines, prelude, body and main for each stage and links the two. On failure it
// deletes what it made and sets p.failed, which _program_for reads so that a broken shader is not
// compiled again on every draw. On success it leaves the new program in use.
bool GlRenderer::_build(Program& p, const std::string& name, const std::string& body,
                        const std::string& defines) {
    std::string log;
    const std::string head = std::string(VERSION) + defines;
    unsigned vs = compile(GL_VERTEX_SHADER, head + VERTEX_PRELUDE + body + VERTEX_MAIN, log);
    unsigned fs =
        vs ? compile(GL_FRAGMENT_SHADER, head + FRAGMENT_PRELUDE + body + FRAGMENT_MAIN, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (!name.empty()) ShaderLibrary::shared().report_once(name, "does not compile: " + log);
        p.failed = true;
        return false;
    }
    unsigned prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // An attached shader is only marked here; GL keeps it until the program that holds it is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    if (!linked) {
        char buf[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(prog, sizeof buf, &n, buf);
        if (!name.empty()) {
            ShaderLibrary::shared().report_once(
                name, "does not link: " + std::string(buf, static_cast<size_t>(std::max(0, n))));
        }
        glDeleteProgram(prog);
        p.failed = true;
        return false;
    }
    p.id = prog;
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char nm[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof nm, &len, &size, &type, nm);
        std::string uname(nm, static_cast<size_t>(len));
        // GL lists an array uniform under its first element. Cutting the last three characters
        // turns "tint[0]" into "tint", the form in which _apply_params looks up a material's
        // parameter.
        if (uname.size() > 3 && uname.compare(uname.size() - 3, 3, "[0]") == 0)
            uname.resize(uname.size() - 3);
        Uniform u;
        // The location is -1 for active uniforms that cannot be set this way, such as members of a
        // uniform block; _apply_params skips those.
        u.location = glGetUniformLocation(prog, uname.c_str());
        u.type = type;
        u.size = size;
        p.uniforms[uname] = u;
    }
    // glUniform calls act on the program in use. The units are fixed for the program's life: 0 for
    // the page, 1 for the light map, 2 for the screen copy, 3 for the palette table. Setting a
    // uniform the program lacks has no effect, as GL ignores location -1.
    glUseProgram(prog);
    glUniform1i(glGetUniformLocation(prog, "u_tex"), 0);
    glUniform1i(glGetUniformLocation(prog, "u_lightmap"), 1);
    glUniform1i(glGetUniformLocation(prog, "u_screen_tex"), 2);
    glUniform1i(glGetUniformLocation(prog, "u_palette"), 3);
    p.u_logical_size = glGetUniformLocation(prog, "u_logical_size");
    p.u_time = glGetUniformLocation(prog, "u_time");
    p.u_viewport = glGetUniformLocation(prog, "u_viewport");
    p.u_unshaded = glGetUniformLocation(prog, "u_unshaded");
    p.u_screen_to_layer = glGetUniformLocation(prog, "u_screen_to_layer");
    // Both flags come from a plain text search of the body, so a mention in a shader comment
    // counts too. The first flag turns off culling in draw_item; the second costs a screen copy
    // for each batch in _flush.
    p.moves_vertices = body.find("HAS_VERTEX_POS") != std::string::npos;
    p.reads_screen = body.find("screen_color") != std::string::npos ||
                     body.find("u_screen_tex") != std::string::npos;
    return true;
}

// Gives a program in every case, never null. `unshaded` is an output and is written on each call.
// Programs sit behind unique_ptr, so the pointers held by _flush stay good when the map grows.
GlRenderer::Program* GlRenderer::_program_for(const Material* material, bool& unshaded) {
    unshaded = material && material->unshaded();
    if (!material || material->shader().empty()) return &_default;
    auto& slot = _programs[material->shader()];
    // The slot is filled before the source is looked up, so a shader name without source is also
    // remembered as failed and looked up just once.
    if (!slot) {
        slot = std::make_unique<Program>();
        auto text = ShaderLibrary::shared().source(material->shader());
        if (!text) {
            slot->failed = true;
        } else {
            _build(*slot, material->shader(), *text);
        }
    }
    // A failed shader falls back to the plain picture at full brightness, so the item still shows.
    if (slot->failed) {
        unshaded = true;
        return &_default;
    }
    return slot.get();
}

void GlRenderer::_apply_params(Program& p, const Material& m) {
    // Uniform values stay in a program between uses, so the same material at the same version
    // needs no new calls. A change to a material must therefore raise its version to reach the
    // GPU. The program has to be in use already, which _flush ensures by calling _use first.
    if (p.applied == &m && p.applied_version == m.version()) return;
    p.applied = &m;
    p.applied_version = m.version();
    for (const auto& [name, value] : m.params()) {
        auto it = p.uniforms.find(name);
        // Parameters that the compiled program does not use are passed over without a message.
        if (it == p.uniforms.end() || it->second.location < 0) continue;
        const Uniform& u = it->second;
        // The stored C++ type picks the branch, then the uniform's GLSL type picks the call,
        // because GL rejects a call of the wrong kind. A float 2.7 sent to an int uniform arrives
        // as 2, and an int 3 sent to a float uniform as 3.0.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, float>) {
                    if (is_float_kind(u.type))
                        glUniform1f(u.location, v);
                    else
                        glUniform1i(u.location, static_cast<int>(v));
                } else if constexpr (std::is_same_v<T, int>) {
                    if (is_float_kind(u.type))
                        glUniform1f(u.location, static_cast<float>(v));
                    else
                        glUniform1i(u.location, v);
                } else if constexpr (std::is_same_v<T, Color>) {
                    if (u.type == GL_FLOAT_VEC3)
                        glUniform3f(u.location, v.r, v.g, v.b);
                    else if (u.type == GL_FLOAT_VEC4)
                        glUniform4f(u.location, v.r, v.g, v.b, v.a);
                } else if constexpr (std::is_same_v<T, Vec2>) {
                    if (u.type == GL_FLOAT_VEC2) glUniform2f(u.location, v.x, v.y);
                } else if constexpr (std::is_same_v<T, std::vector<Color>>) {
                    // The shorter of the list and the shader's array wins: five colours for a
                    // vec3[4] send four, as twelve floats. The return below leaves only the
                    // visitor, so an empty list does not stop the remaining parameters.
                    int n = std::min(static_cast<int>(v.size()), u.size);
                    if (n <= 0) return;
                    std::vector<float> flat;
                    flat.reserve(static_cast<size_t>(n) * 4);
                    for (int i = 0; i < n; ++i) {
                        const Color& c = v[static_cast<size_t>(i)];
                        flat.insert(flat.end(), {c.r, c.g, c.b});
                        // GL reads the array tightly packed, so alpha may be added only when each
                        // element is a vec4; otherwise every colour after the first would be
                        // shifted.
                        if (u.type == GL_FLOAT_VEC4) flat.push_back(c.a);
                    }
                    if (u.type == GL_FLOAT_VEC4)
                        glUniform4fv(u.location, n, flat.data());
                    else if (u.type == GL_FLOAT_VEC3)
                        glUniform3fv(u.location, n, flat.data());
                } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                    int n = std::min(static_cast<int>(v.size()), u.size);
                    if (n > 0 && is_float_kind(u.type)) glUniform1fv(u.location, n, v.data());
                }
            },
            value);
    }
}

// Brings the page's texture up to date and leaves it bound on the active unit. gpu_uploaded counts
// the pieces already sent and gpu_epoch tells which content they belong to; a new epoch means that
// all pieces must be sent again.
void GlRenderer::_upload(TexturePage& page) {
    bool fresh = page.gpu_handle == 0 || page.gpu_generation != _generation;
    bool pending =
        page.gpu_epoch != page.content_epoch() || page.gpu_uploaded < page.pieces().size();
    // Take two frames in flight and frame 10 being built, so frame 8 is finished. A page last
    // drawn in frame 8 is written in place, while one drawn in frame 9, or earlier in frame 10,
    // gets a new texture. A page with nothing to send keeps its texture either way.
    if (!fresh && pending && page.gpu_used_frame > _finished_frame) {
        // Writing into a texture that a queued frame still reads makes the driver finish every
        // queued frame first (a software driver stalls for whole frames). New art goes into a
        // fresh texture instead; the old one is freed once the driver is done with it.
        glDeleteTextures(1, &page.gpu_handle);
        fresh = true;
        ++_fresh_uploads;
    }
    if (fresh) {
        // A page made under another context: that handle is not ours to free.
        glGenTextures(1, &page.gpu_handle);
        page.gpu_generation = _generation;
        glBindTexture(GL_TEXTURE_2D, page.gpu_handle);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page.width(), page.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // A new texture starts without contents, so every piece is due again, not just the ones
        // added since the last upload.
        page.gpu_uploaded = 0;
        page.gpu_epoch = page.content_epoch();
    } else {
        glBindTexture(GL_TEXTURE_2D, page.gpu_handle);
    }
    if (page.gpu_epoch != page.content_epoch()) {
        page.gpu_epoch = page.content_epoch();
        page.gpu_uploaded = 0;
    }
    const auto& pieces = page.pieces();
    // This return comes after the bind on purpose: _bind_page relies on the texture being bound
    // even when nothing is sent.
    if (page.gpu_uploaded >= pieces.size()) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Pieces are taken in list order from the first unsent one: with 12 pieces and 9 uploaded,
    // indices 9 to 11 go out.
    for (size_t i = page.gpu_uploaded; i < pieces.size(); ++i) {
        const auto& piece = pieces[i];
        glTexSubImage2D(GL_TEXTURE_2D, 0, piece.at.x, piece.at.y, piece.image.width(),
                        piece.image.height(), GL_RGBA, GL_UNSIGNED_BYTE, piece.image.data().data());
    }
    page.gpu_uploaded = pieces.size();
}

void GlRenderer::_bind_page(const TexturePage* page) {
    // _upload binds to the active unit, so unit 0, where u_tex looks, has to be selected first.
    glActiveTexture(GL_TEXTURE0);
    if (!page) {
        glBindTexture(GL_TEXTURE_2D, _white_tex);
        return;
    }
    // The cast is for the GPU bookkeeping fields, which change while the page's pictures do not.
    auto& p = const_cast<TexturePage&>(*page);
    _upload(p);
    // Marking the page after the upload makes art added later in this same frame go to a new
    // texture, as the draws already issued still need the old one.
    p.gpu_used_frame = _frame_number;
}

// Names are made once, storage again whenever the frame's pixel size changes. It leaves a
// framebuffer bound, and begin_frame binds the real target afterwards.
void GlRenderer::_ensure_targets() {
    Vec2i size = _frame.physical_size;
    if (size == _target_size && _fbo) return;
    _target_size = size;
    if (!_fbo) {
        glGenFramebuffers(1, &_fbo);
        glGenFramebuffers(1, &_light_fbo);
        glGenTextures(1, &_color);
        glGenTextures(1, &_light_tex);
        glGenTextures(1, &_screen_tex);
    }
    auto make = [&](unsigned tex, GLint internal, GLenum type) {
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, size.x, size.y, 0, GL_RGBA, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    make(_color, GL_RGBA8, GL_UNSIGNED_BYTE);
    make(_screen_tex, GL_RGBA8, GL_UNSIGNED_BYTE);
    // Half floats hold sums above 1: a tint of 0.5 with two overlapping lights of 0.4 gives 1.3,
    // which brightens a picture beyond its own colours.
    make(_light_tex, GL_RGBA16F, GL_HALF_FLOAT);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, _light_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _light_tex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // No float target: fall back to an 8-bit light map (lights then saturate at white).
        make(_light_tex, GL_RGBA8, GL_UNSIGNED_BYTE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _light_tex, 0);
    }
}

// Besides answering, it binds framebuffer 0 when the sizes match and notes in _window_buffer the
// buffer that read_pixels will read. begin_frame binds the chosen target after this call.
bool GlRenderer::_direct_target() {
    // The window's own framebuffer spares a full-screen copy per frame; it serves when it has
    // the frame's size and keeps alpha, so that read_pixels gives what the offscreen picture
    // would.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return false;
    int w = 0, h = 0;
    // The drawable size is in pixels; on a high-density display the window size can be smaller,
    // and comparing that would turn away a matching window.
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w != _frame.physical_size.x || h != _frame.physical_size.y) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A headless window may be single-buffered: ask which buffer is drawn into.
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    _window_buffer = static_cast<unsigned>(buffer);
    // Queries about the default framebuffer's attachments take the left-buffer names, not plain
    // GL_BACK or GL_FRONT.
    GLenum attachment = buffer == GL_FRONT ? GL_FRONT_LEFT : GL_BACK_LEFT;
    GLint bits[4] = {0, 0, 0, 0};
    const GLenum names[4] = {
        GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
        GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    for (int i = 0; i < 4; ++i)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, names[i], &bits[i]);
    // Eight bits in each channel match the GL_RGBA8 offscreen texture. A window without alpha
    // reports 0 for the last one, so the frame is drawn offscreen.
    return bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8;
}

void GlRenderer::begin_frame(const FrameInfo& frame) {
    _frame = frame;
    // A window may report a size of zero, for which no complete render target can be made, so the
    // frame becomes one pixel.
    if (_frame.physical_size.x <= 0 || _frame.physical_size.y <= 0) _frame.physical_size = {1, 1};
    // Written as a negated comparison so that NaN is caught as well as zero and negative scales;
    // isfinite then catches infinity.
    if (!(_frame.scale > 0.0f) || !std::isfinite(_frame.scale)) _frame.scale = 1.0f;
    Font::set_raster_scale(_frame.scale);
    TextPictures::shared().next_frame();
    ShapePictures::shared().next_frame();
    _building = {};
    if (!_ok) return;
    ++_frame_number;
    // The wait must come before the stream is rewound and before any page is uploaded, because
    // both depend on which frames are finished.
    _wait_for_queue();
    // There is one stream more than frames in flight. With two in flight, frame 7 takes stream 7 %
    // 3 = 1, last written by frame 4, and the wait just made was for frame 5.
    StreamBuffer& stream = _streams[_frame_number % (FRAMES_IN_FLIGHT + 1)];
    stream.vbo_used = stream.ibo_used = 0;
    // Rows are found by material address and belong to this frame's palette texture, so they start
    // afresh with each frame.
    _palette_rows.clear();
    _palette_texels.clear();
    _palette_uploaded = 0;
    for (auto [handle, generation] : TexturePage::take_released()) {
        // A handle from another generation belongs to another renderer's textures, and the same
        // number here could name a live texture.
        if (generation == _generation) glDeleteTextures(1, &handle);
    }
    _ensure_targets();
    _target = _direct_target() ? 0 : _fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, _target);
    glViewport(0, 0, _frame.physical_size.x, _frame.physical_size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the scissor rectangle, so the test has to be off for the whole target to be
    // cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(frame.clear_color.r, frame.clear_color.g, frame.clear_color.b,
                 frame.clear_color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindVertexArray(_vao);
    // The index buffer binding is stored in the vertex array, hence the bind of _vao just before.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream.ibo);
}

// Holds the CPU back to FRAMES_IN_FLIGHT frames. With two, frames 1 and 2 return at once, and
// frame 7 waits for the fence of frame 5 in slot 5 % 3 = 2.
void GlRenderer::_wait_for_queue() {
    if (_frame_number <= FRAMES_IN_FLIGHT) return;
    uint64_t done = _frame_number - FRAMES_IN_FLIGHT;
    void*& fence = _fences[done % (FRAMES_IN_FLIGHT + 1)];
    if (fence) {
        // A second is far beyond any frame; past it the frame goes on rather than hang.
        glClientWaitSync(static_cast<GLsync>(fence), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(static_cast<GLsync>(fence));
        fence = nullptr;
    }
    _finished_frame = done;
}

// Copies a builder into this frame's stream and returns the byte offset of its first index.
// Callers add first_index * 4: with a return of 1200, a batch starting at index 6 draws from byte
// 1224. The vertex array must be bound.
uintptr_t GlRenderer::_stream(const BatchBuilder& b) {
    StreamBuffer& s = _streams[_frame_number % (FRAMES_IN_FLIGHT + 1)];
    size_t vbytes = b.vertices.size() * sizeof(Vertex);
    // This append also leaves the vertex buffer bound, which the attribute pointers below pick up;
    // the offset differs per call, so they are set again each time.
    size_t at =
        append(GL_ARRAY_BUFFER, s.vbo, s.vbo_capacity, s.vbo_used, b.vertices.data(), vbytes);
    // Indices count from the builder's first vertex: the attributes start where it went.
    GLsizei stride = sizeof(Vertex);
    auto off = [&](size_t field) { return reinterpret_cast<void*>(at + field); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, off(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, off(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, off(offsetof(Vertex, r)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, off(offsetof(Vertex, region)));
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, off(offsetof(Vertex, palette)));
    return append(GL_ELEMENT_ARRAY_BUFFER, s.ibo, s.ibo_capacity, s.ibo_used, b.indices.data(),
                  b.indices.size() * sizeof(uint32_t));
}

// Puts a program in use and sets the values shared by its draws. A location below 0 means that the
// compiler dropped the uniform or the program does not have it.
void GlRenderer::_use(Program& p, bool unshaded) {
    glUseProgram(p.id);
    Vec2 logical = logical_size();
    if (p.u_logical_size >= 0) glUniform2f(p.u_logical_size, logical.x, logical.y);
    if (p.u_viewport >= 0) {
        glUniform2f(p.u_viewport, static_cast<float>(_frame.physical_size.x),
                    static_cast<float>(_frame.physical_size.y));
    }
    if (p.u_time >= 0) glUniform1f(p.u_time, _frame.time);
    // On an unlit layer the light map may hold an older layer's light, so the shader is told to
    // use white in its place.
    if (p.u_unshaded >= 0) glUniform1i(p.u_unshaded, unshaded || !_layer_lit ? 1 : 0);
    if (p.u_screen_to_layer >= 0) {
        const Transform2D& t = _layer.screen_to_layer;
        // GL reads the matrix column by column: x axis, y axis, origin. With identity axes and
        // origin (10, 20), the point (1, 2) becomes (11, 22).
        float m[9] = {t.x.x, t.x.y, 0, t.y.x, t.y.y, 0, t.origin.x, t.origin.y, 1};
        glUniformMatrix3fv(p.u_screen_to_layer, 1, GL_FALSE, m);
    }
}

void GlRenderer::_draw_lights() {
    const Color& m = _layer.canvas_modulate;
    // A layer with no lights and a white tint would multiply every pixel by 1, so the map is
    // skipped and _flush can use the unlit program.
    _layer_lit = !_layer.lights.empty() || !(m == Color(1, 1, 1, 1));
    if (!_layer_lit) return;
    // The light map has the target's pixel size, so the viewport from begin_frame fits it. The
    // clear lays down the tint as the base to which lights are added.
    glBindFramebuffer(GL_FRAMEBUFFER, _light_fbo);
    glClearColor(m.r, m.g, m.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!_layer.lights.empty()) {
        BatchBuilder lights;
        lights.set_item_state(nullptr, TextureFilter::LINEAR, false, {});
        Tessellator::Context ctx;
        ctx.pixel_scale = _frame.scale;
        for (const LightInfo& l : _layer.lights) {
            if (!l.texture) continue;
            DrawCommand cmd;
            cmd.kind = DrawKind::TEXTURE_RECT;
            cmd.texture = l.texture;
            // The light is centred on its position: a 64 by 64 texture at scale 2, placed at (100,
            // 100), covers 128 by 128 from (36, 36).
            Vec2 size = l.texture->size() * l.scale;
            cmd.rect = Rect2(l.position - size * 0.5f, size);
            cmd.color =
                Color(l.color.r * l.energy, l.color.g * l.energy, l.color.b * l.energy, l.color.a);
            Tessellator::emit(cmd, ctx, lights);
        }
        // When none of the lights has a texture there is nothing to add, and the map stays at the
        // plain tint.
        if (!lights.batches.empty()) {
            uintptr_t index_at = _stream(lights);
            glEnable(GL_BLEND);
            // Adds colour times alpha to what is there, so overlapping lights sum up and their
            // order does not matter.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            _layer_lit = false;  // the light pass itself is drawn unlit
            _use(_default_unlit, true);
            glBindSampler(0, _sampler_linear);
            for (const Batch& b : lights.batches) {
                _bind_page(b.state.page);
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(index_at + static_cast<uintptr_t>(b.first_index) *
                                                           sizeof(uint32_t)));
                ++_building.draw_calls;
            }
            _layer_lit = true;
        }
    }
    // _flush does not bind a framebuffer itself, so the frame's target must be back before the
    // layer's pictures are drawn.
    glBindFramebuffer(GL_FRAMEBUFFER, _target);
}

// Starts a layer with an empty builder. The light map is finished here because every batch flushed
// in end_layer may sample it.
void GlRenderer::begin_layer(const LayerInfo& layer) {
    _layer = layer;
    _builder.clear();
    ++_building.layers;
    if (_ok) _draw_lights();
}

// Adds the item to the layer's builder; drawing waits until end_layer. Order matters, since _flush
// walks the batches in the order the builder holds them.
void GlRenderer::draw_item(const RenderItem& item) {
    if (!item.commands || item.commands->empty()) return;
    // Counted before the culling test, so `items` includes those that are also counted in
    // `culled`.
    ++_building.items;
    const Rect2 view({0, 0}, logical_size());
    if (item.bounds && _ok) {
        // A crowd spread over a zone is mostly off the screen: skip what cannot show.
        bool unshaded = false;
        const Program* p = _program_for(item.material, unshaded);
        // The bounds are moved to the screen and compared with the view: in a view 320 wide, a box
        // from x = 400 to 432 is dropped. Programs that move vertices are exempt, as they could
        // bring the picture back into view.
        if (!p->moves_vertices && !item.transform.xform_rect(*item.bounds).intersects(view)) {
            ++_building.culled;
            return;
        }
    }
    // Items of the plain program go out in one run whatever their filter and palette: the
    // vertices say how to sample, so a crowd's pixel-art figures, recoloured bodies and smooth
    // name pictures share the calls.
    const bool own_materials =
        std::any_of(item.commands->begin(), item.commands->end(),
                    [](const DrawCommand& cmd) { return cmd.material != nullptr; });
    // A command with its own material may run a program that does not read the vertex marks, so
    // such an item keeps the ordinary path. Row 0 means no palette.
    const int row = _ok && !own_materials ? _palette_row(item) : 0;
    // The texel-centre mark is read only by the built-in shader. An item that keeps a material of
    // its own therefore keeps its NEAREST filter and is sampled through _sampler_nearest.
    const bool nearest =
        _ok && !own_materials && (!item.material || row) && item.filter == TextureFilter::NEAREST;
    if (row || nearest) {
        RenderItem plain = item;
        plain.material = row ? nullptr : item.material;
        if (row) plain.as_picture = false;
        // With the mark set, the shader moves each sample to a texel centre, where linear
        // filtering returns that texel alone. Asking for LINEAR lets the item share a batch with
        // smooth pictures.
        if (nearest) plain.filter = TextureFilter::LINEAR;
        const size_t first = _builder.vertices.size();
        Tessellator::emit_item(plain, _frame.scale, view, _builder);
        // The builder already holds earlier items, so only the vertices added since `first` get
        // this item's marks.
        for (size_t i = first; i < _builder.vertices.size(); ++i) {
            _builder.vertices[i].palette = static_cast<float>(row);
            _builder.vertices[i].nearest = nearest ? 1.0f : 0.0f;
        }
        return;
    }
    Tessellator::emit_item(item, _frame.scale, view, _builder);
}

// Gives the item's palette row counted from 1, adding the row if needed, or 0 when the material's
// own program must draw it.
int GlRenderer::_palette_row(const RenderItem& item) {
    const Material* m = item.material;
    // The caller drops the material when it gets a row, and the unshaded flag and blend mode go
    // with it. Only lit materials with ordinary mixing can lose them without looking different.
    if (!m || m->shader() != Material::PALETTE_SWAP || m->unshaded() ||
        m->blend() != BlendMode::MIX)
        return 0;
    if (auto it = _palette_rows.find(m); it != _palette_rows.end()) {
        // After a change of version a new row is added and the old one kept, because vertices
        // already built this frame still point to it.
        if (it->second.first == m->version()) return it->second.second;
    }
    const int row = static_cast<int>(_palette_texels.size() / (PALETTE_WIDTH * 4));
    // Past the table's rows the material's own program draws it (one call per run again).
    if (row >= PALETTE_ROWS) return 0;
    auto colours = [&](const char* name) -> const std::vector<Color>* {
        const Material::Param* p = m->param(name);
        return p ? std::get_if<std::vector<Color>>(p) : nullptr;
    };
    const std::vector<Color>* from = colours("from_colors");
    const std::vector<Color>* to = colours("to_colors");
    // The count may be stored as a float or as an int; the int, when there is one, replaces what
    // param_float gave.
    int count = static_cast<int>(m->param_float("color_count", 0.0f));
    if (const Material::Param* p = m->param("color_count")) {
        if (const int* i = std::get_if<int>(p)) count = *i;
    }
    // A pair the material does not fully give is no pair.
    count = std::clamp(count, 0, PALETTE_PAIRS);
    // A count of 6 with five "from" and four "to" colours gives 4 pairs; if either list is absent,
    // it gives 0.
    count = std::min(
        {count, from ? static_cast<int>(from->size()) : 0, to ? static_cast<int>(to->size()) : 0});
    const size_t at = _palette_texels.size();
    _palette_texels.resize(at + PALETTE_WIDTH * 4, 0.0f);
    // Taken after the resize, which can move the whole table in memory.
    float* t = &_palette_texels[at];
    t[0] = static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const Color& f = (*from)[static_cast<size_t>(i)];
        const Color& c = (*to)[static_cast<size_t>(i)];
        float* tf = t + (1 + i) * 4;
        // Texel 0 holds the count, then come PALETTE_PAIRS "from" texels, then the "to" texels.
        // The limit 32 and the offset 33 in the built-in shader must match PALETTE_PAIRS and this
        // layout.
        float* tc = t + (1 + PALETTE_PAIRS + i) * 4;
        tf[0] = f.r, tf[1] = f.g, tf[2] = f.b, tf[3] = f.a;
        tc[0] = c.r, tc[1] = c.g, tc[2] = c.b, tc[3] = c.a;
    }
    // Stored from 1 so that 0 can mean no palette; the shader subtracts 1 again. A material
    // without pairs gets a row too, and its picture keeps its colours.
    _palette_rows[m] = {m->version(), row + 1};
    return row + 1;
}

// Sends the rows added since the last upload of this frame. If the first layer made three rows and
// the second two more, the second call sends rows 3 and 4. The table is bound even when nothing is
// new, since each frame turns to another one.
void GlRenderer::_upload_palettes() {
    const int rows = static_cast<int>(_palette_texels.size() / (PALETTE_WIDTH * 4));
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, _palette_tex[_frame_number % (FRAMES_IN_FLIGHT + 1)]);
    if (rows > _palette_uploaded) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(
            GL_TEXTURE_2D, 0, 0, _palette_uploaded, PALETTE_WIDTH, rows - _palette_uploaded,
            GL_RGBA, GL_FLOAT,
            &_palette_texels[static_cast<size_t>(_palette_uploaded) * PALETTE_WIDTH * 4]);
        _palette_uploaded = rows;
    }
    glActiveTexture(GL_TEXTURE0);
}

// Sends the layer's vertices once, then walks the batches, changing GL state where it differs from
// the batch before.
void GlRenderer::_flush() {
    if (_builder.batches.empty()) return;
    _building.vertices += _builder.vertices.size();
    uintptr_t index_at = _stream(_builder);
    glEnable(GL_BLEND);
    // A full-screen texture left bound costs the driver on every draw even when the program
    // never samples it: the light map is bound only on lit layers, the screen copy only for
    // programs that read it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _layer_lit ? _light_tex : _white_tex);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, _white_tex);
    glActiveTexture(GL_TEXTURE0);
    _upload_palettes();
    // Nothing is assumed about state left by earlier code: the light pass, for one, changes the
    // program and the blending. Null and -1 make the first batch set both.
    Program* current = nullptr;
    bool current_unshaded = false;
    const Material* current_material = nullptr;
    int blend = -1;
    for (const Batch& b : _builder.batches) {
        bool unshaded = false;
        Program* p = _program_for(b.state.material, unshaded);
        // Where light() would return white anyway, the unlit variant gives the same pixels without
        // sampling the light map.
        if (p == &_default && (unshaded || !_layer_lit)) p = &_default_unlit;
        if (p != current || unshaded != current_unshaded) {
            _use(*p, unshaded);
            current = p;
            current_unshaded = unshaded;
            current_material = nullptr;
        }
        // The built-in programs take no material parameters; this also covers materials whose
        // shader failed and fell back to them.
        if (b.state.material && p != &_default && p != &_default_unlit &&
            b.state.material != current_material) {
            _apply_params(*p, *b.state.material);
            current_material = b.state.material;
        }
        int mode = b.state.material && b.state.material->blend() == BlendMode::ADD ? 1 : 0;
        if (mode != blend) {
            // ADD leaves the target's alpha alone, so a glow does not change opacity. MIX builds
            // it up: alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
            if (mode == 1)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
            blend = mode;
        }
        if (p->reads_screen) {
            // The picture so far, for shaders that recolour what lies behind them.
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, _screen_tex);
            // A texture cannot reliably be sampled while it is being drawn into, so the picture is
            // copied. The copy is made again for each such batch, so it includes the batches drawn
            // just before.
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, _frame.physical_size.x,
                                _frame.physical_size.y);
            glActiveTexture(GL_TEXTURE0);
        }
        if (b.state.clip) {
            const Rect2& r = b.state.clip_rect;
            float s = _frame.scale;
            // Clip edges are rounded outwards so that partly covered pixels stay, and y is flipped
            // because GL counts from the bottom. At scale 1.5 in a 270-pixel-high frame, y from 10
            // to 21 gives 15 and 32, so the scissor starts at 238 and is 17 high.
            int x0 = static_cast<int>(std::floor(r.position.x * s));
            int y0 = static_cast<int>(std::floor(r.position.y * s));
            int x1 = static_cast<int>(std::ceil(r.end().x * s));
            int y1 = static_cast<int>(std::ceil(r.end().y * s));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, _frame.physical_size.y - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        _bind_page(b.state.page);
        glBindSampler(
            0, b.state.filter == TextureFilter::NEAREST ? _sampler_nearest : _sampler_linear);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(index_at + static_cast<uintptr_t>(b.first_index) *
                                                              sizeof(uint32_t)));
        ++_building.draw_calls;
    }
    // A scissor left on would also cut the next layer's light map clear and the copy made in
    // present.
    glDisable(GL_SCISSOR_TEST);
    _builder.clear();
}

void GlRenderer::end_layer() {
    if (_ok) _flush();
    // Without a working context _flush does not run, so the builder is emptied here to keep it
    // from growing.
    _builder.clear();
}

void GlRenderer::end_frame() {
    // The finished counters are published in one step; until then _stats keeps those of the
    // previous frame.
    _stats = _building;
    if (!_ok) return;
    // A sampler left on unit 0 would override the filter settings of any texture that other code
    // in this context binds there.
    glBindSampler(0, 0);
    void*& fence = _fences[_frame_number % (FRAMES_IN_FLIGHT + 1)];
    // _wait_for_queue normally emptied this slot already. The test covers a second end_frame
    // without a begin_frame between, which lands in the same slot.
    if (fence) glDeleteSync(static_cast<GLsync>(fence));
    // Placed after the frame's last draw, so once it is signalled the GPU has finished with this
    // frame's streams and palette table.
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Copies the offscreen picture to the window, pixel for pixel. When the frame was drawn straight
// into the window there is nothing to copy. Swapping the window's buffers is left to the caller.
void GlRenderer::present() {
    if (!_ok || !_fbo || _target == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, _target_size.x, _target_size.y, 0, 0, _target_size.x, _target_size.y,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

// Reads back the target of the latest frame; `out` is untouched when this returns false. With the
// window as target, call it before the buffers are swapped, since a swap leaves the back buffer's
// contents undefined.
bool GlRenderer::read_pixels(Image& out) {
    if (!_ok || !_fbo) return false;
    Image img(_target_size.x, _target_size.y);
    if (img.empty()) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _target);
    // Framebuffer 0 has several buffers, so the read is pointed at the one that _direct_target
    // found being drawn into.
    if (_target == 0) glReadBuffer(_window_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, _target_size.x, _target_size.y, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.data().data());
    // GL rows run bottom-up.
    img.flip_y();
    out = std::move(img);
    return true;
}
