// A soft glow from a light picture: its brightness and opacity shape a halo in "tint"
// (colour and strength in alpha). It shines by itself, so lights and darkness leave it alone.
#ifdef FRAGMENT
uniform vec4 tint;

vec4 shade() {
    vec4 t = texture(u_tex, v_uv);
    float shape = t.a * max(t.r, max(t.g, t.b));
    // A smoother falloff than the raw picture.
    shape = shape * shape * (3.0 - 2.0 * shape);
    return vec4(tint.rgb * v_color.rgb, tint.a * shape * v_color.a);
}
#endif
