// The lookup every shadow receiver shares. The light's map is on stage 5;
// the vertex shader gives the pixel's place in it in oT5 (map x, y and the
// depth from the light, already divided).
layout(binding = 5) uniform sampler2D shadowMap;
#include "shadow_depth.glsl"
float map_depth(vec2 uv) { return decode_depth(texture(shadowMap, uv)); }
const float shadowBias = 0.002;
const float shadowDarkness = 0.5;
// 1 where the light reaches the pixel, darker where something nearer the
// light is in the map; outside the map everything is lit.
float light_left() {
    vec3 p = oT5.xyz;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return 1.0;
    return p.z - shadowBias > map_depth(p.xy) ? shadowDarkness : 1.0;
}
// Four taps a texel apart, for softer edges.
float soft_light() {
    vec3 p = oT5.xyz;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return 1.0;
    vec2 texel = vec2(1.0) / vec2(textureSize(shadowMap, 0));
    float sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2(i & 1, i >> 1) * texel - texel * 0.5;
        sum += p.z - shadowBias > map_depth(p.xy + o) ? shadowDarkness : 1.0;
    }
    return sum * 0.25;
}
