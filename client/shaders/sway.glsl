// Plants bend in the wind and away from whoever walks past. "wind" (0 = still) sets the sway;
// push0 to push3 are the feet of the nearest walkers in layer coordinates (-9999 = none).
#ifdef VERTEX
#define HAS_VERTEX_POS
uniform float wind;
uniform vec2 push0;
uniform vec2 push1;
uniform vec2 push2;
uniform vec2 push3;

vec2 push_from(vec2 foot, vec2 at) {
    vec2 d = at - foot;
    float dist = length(d);
    if (dist > 24.0 || dist < 0.001) return vec2(0.0);
    return vec2(sign(d.x) * (24.0 - dist) / 24.0 * 4.0, 0.0);
}

vec2 vertex_pos(vec2 p) {
    vec2 q = quad_local();
    // Only the top of the picture moves; the base stays planted.
    float top = 1.0 - clamp(q.y, 0.0, 1.0);
    vec2 world = to_layer(p);
    float sway = sin(u_time * 1.8 + world.x * 0.045 + world.y * 0.02) * wind * 1.5;
    vec2 bend = push_from(push0, world) + push_from(push1, world) + push_from(push2, world) + push_from(push3, world);
    // Offsets are in layer pixels; the layer-to-screen scale is the inverse of screen-to-layer.
    float k = 1.0 / max(length(u_screen_to_layer[0].xy), 1e-4);
    return p + vec2(sway + bend.x, 0.0) * top * k;
}
#endif

#ifdef FRAGMENT
vec4 shade() { return lit(texture(u_tex, v_uv) * v_color); }
#endif
