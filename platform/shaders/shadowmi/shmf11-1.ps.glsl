// Shadow receiver with dot3 bump mapping.
uniform bool bHemiLighting;
uniform float dot3LightDiffuse[4];
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 0) uniform sampler2D stage0;
layout(binding = 4) uniform sampler2D shadowMap;
// The map holds depth as a 16-bit fraction spread over red and green.
float map_depth(vec2 uv) { vec2 t = texture(shadowMap, uv).rg; return t.r + t.g / 255.0; }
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
vec4 shade() {
    vec4 base = texture(stage0, oT0.xy) * oD0;
    vec3 n = texture(stage1, oT1.xy).rgb * 2.0 - 1.0;
    vec3 l = oD1.rgb * 2.0 - 1.0;
    float diffuse = bHemiLighting ? dot(n, l) * 0.5 + 0.5 : max(dot(n, l), 0.0);
    vec3 c = base.rgb * diffuse * vec3(dot3LightDiffuse[0], dot3LightDiffuse[1], dot3LightDiffuse[2]);
    return vec4(c * light_left(), base.a);
}
