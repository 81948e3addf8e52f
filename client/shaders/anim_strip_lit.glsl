// The strip of anim_strip for fire and flames: it gives its own light, so darkness and the
// canvas tint do not dim it, and it flickers slightly.
#ifdef FRAGMENT
uniform float frames;
uniform float fps;
uniform float fixed_phase;

vec4 shade() {
    float n = max(1.0, floor(frames + 0.5));
    float f = mod(floor(u_time * fps + fixed_phase * n), n);
    vec2 t = local_uv();
    t.x = (f + clamp(t.x, 0.0, 0.999)) / n;
    vec4 c = texture(u_tex, region_uv(t)) * v_color;
    float flicker = 0.94 + 0.06 * sin(u_time * 17.0 + fixed_phase * 31.0);
    return vec4(c.rgb * flicker, c.a);
}
#endif
