// Shadow receiver with dot3 bump mapping, detail map.
uniform bool bHemiLighting;
uniform float dot3LightDiffuse[4];
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 2) uniform sampler2D stage2;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 base = texture(stage0, oT0.xy) * oD0;
    vec3 n = texture(stage1, oT1.xy).rgb * 2.0 - 1.0;
    vec3 l = oD1.rgb * 2.0 - 1.0;
    float diffuse = bHemiLighting ? dot(n, l) * 0.5 + 0.5 : max(dot(n, l), 0.0);
    vec3 c = base.rgb * diffuse * vec3(dot3LightDiffuse[0], dot3LightDiffuse[1], dot3LightDiffuse[2]);
    c *= texture(stage2, oT2.xy).rgb * 2.0;
    return vec4(c * light_left(), base.a);
}
