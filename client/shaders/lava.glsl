// Molten ground: the tile's picture flows slowly and pulses with its own glow. "strength"
// (0 to 1) sets how much it moves and glows.
#ifdef FRAGMENT
uniform float strength;

vec4 shade() {
    vec2 t = local_uv();
    vec2 w = v_layer * 0.06;
    t.x += 0.04 * strength * sin(u_time * 0.9 + w.y * 2.0);
    t.y += 0.04 * strength * cos(u_time * 0.7 + w.x * 2.0);
    vec4 c = texture(u_tex, region_uv(fract(t))) * v_color;
    float pulse = 1.0 + 0.25 * strength * (0.5 + 0.5 * sin(u_time * 2.1 + w.x + w.y));
    // Lava lights itself: mostly unaffected by darkness.
    vec3 own = c.rgb * pulse;
    return vec4(mix(c.rgb * light(), own, 0.85), c.a);
}
#endif
