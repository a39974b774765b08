// The shadow lookup every receiver of this folder shares; the shader writer
// puts it in place of the line that includes it.
// The map holds depth in red (16 bits) and depth squared in green.
float map_depth(vec2 uv) { return texture(shadowMap, uv).r; }
const float shadowBias = 0.002;
const float shadowDarkness = 0.5;
// 1 where the light reaches the pixel, darker where something nearer the
// light is in the map.
float light_left() {
    vec3 p = oT7.xyz / max(oT7.w, 1e-6);
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return 1.0;
    return p.z - shadowBias > map_depth(p.xy) ? shadowDarkness : 1.0;
}
// Four taps a texel apart, for softer edges.
float soft_light() {
    vec3 p = oT7.xyz / max(oT7.w, 1e-6);
    vec2 texel = vec2(1.0) / vec2(textureSize(shadowMap, 0));
    float sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2(i & 1, i >> 1) * texel - texel * 0.5;
        sum += p.z - shadowBias > map_depth(p.xy + o) ? shadowDarkness : 1.0;
    }
    return sum * 0.25;
}
