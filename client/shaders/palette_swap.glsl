// Exact colour replacement: a pixel equal to from_colors[i] (i < color_count) is drawn in
// to_colors[i]; the first matching pair wins; opacity is kept; every other pixel is unchanged.
#ifdef FRAGMENT
#define MAX_PAIRS 32
uniform int color_count;
uniform vec4 from_colors[MAX_PAIRS];
uniform vec4 to_colors[MAX_PAIRS];

vec4 shade() {
    vec4 c = texture(u_tex, v_uv);
    int n = min(color_count, MAX_PAIRS);
    for (int i = 0; i < n; ++i) {
        // Equal after 8-bit rounding: half a step of tolerance on each channel.
        vec3 d = abs(c.rgb - from_colors[i].rgb);
        if (c.a > 0.0 && max(d.r, max(d.g, d.b)) < 0.5 / 255.0 + 1e-4) {
            c.rgb = to_colors[i].rgb;
            break;
        }
    }
    return lit(c * v_color);
}
#endif
