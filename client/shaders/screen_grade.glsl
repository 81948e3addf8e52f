// Re-colours the picture behind the item: "tint" (rgb multiplier), "sat" (1 = unchanged,
// 0 = grey), "contrast" (1 = unchanged), "vignette" (0 to 1, darkens the edges) and "haze"
// (0 to 1, a pale veil). Lights do not apply to it.
#ifdef FRAGMENT
uniform vec3 tint;
uniform float sat;
uniform float contrast;
uniform float vignette;
uniform float haze;

vec4 shade() {
    vec3 c = screen_color().rgb * tint;
    float lum = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(lum), c, sat);
    c = (c - 0.5) * contrast + 0.5;
    vec2 at = gl_FragCoord.xy / u_viewport - 0.5;
    float edge = smoothstep(0.35, 0.75, length(at * vec2(1.0, 0.85)));
    c *= 1.0 - vignette * edge;
    c = mix(c, vec3(0.82, 0.84, 0.86), clamp(haze, 0.0, 1.0) * 0.5);
    return vec4(clamp(c, 0.0, 1.0), v_color.a);
}
#endif
