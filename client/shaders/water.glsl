// Water tiles: gentle ripples of the picture and a moving shimmer. "strength" (0 to 1) sets
// how much they move.
#ifdef FRAGMENT
uniform float strength;

vec4 shade() {
    vec2 t = local_uv();
    vec2 w = v_layer * 0.08;
    t.x += 0.03 * strength * sin(u_time * 1.6 + w.y * 3.0);
    t.y += 0.03 * strength * sin(u_time * 1.3 + w.x * 3.0);
    vec4 c = texture(u_tex, region_uv(fract(t))) * v_color;
    float glint = pow(max(0.0, sin(u_time * 1.1 + w.x * 1.7 + w.y * 2.3)), 12.0);
    c.rgb += vec3(0.10, 0.12, 0.14) * glint * strength;
    return lit(c);
}
#endif
