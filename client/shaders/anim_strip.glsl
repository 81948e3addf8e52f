// A horizontal strip of "frames" square frames played at "fps"; the sprite shows one frame.
// "fixed_phase" (0 to 1) shifts this material's cycle so that neighbours need not move together.
#ifdef FRAGMENT
uniform float frames;
uniform float fps;
uniform float fixed_phase;

vec4 shade() {
    float n = max(1.0, floor(frames + 0.5));
    float f = mod(floor(u_time * fps + fixed_phase * n), n);
    vec2 t = local_uv();
    t.x = (f + clamp(t.x, 0.0, 0.999)) / n;
    return lit(texture(u_tex, region_uv(t)) * v_color);
}
#endif
