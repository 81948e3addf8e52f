// Burning tiles: a flicker of brightness and a slight upward waver. "strength" (0 to 1) sets
// how strong both are. Fire gives its own light.
#ifdef FRAGMENT
uniform float strength;

vec4 shade() {
    vec2 t = local_uv();
    float phase = dot(v_layer, vec2(0.11, 0.07));
    t.x += 0.03 * strength * sin(u_time * 9.0 + t.y * 12.0 + phase) * (1.0 - t.y);
    vec4 c = texture(u_tex, region_uv(clamp(t, 0.0, 0.999))) * v_color;
    float flicker = 1.0 + 0.18 * strength * sin(u_time * 13.0 + phase * 3.0) * sin(u_time * 7.3 + phase);
    return vec4(c.rgb * flicker, c.a);
}
#endif
