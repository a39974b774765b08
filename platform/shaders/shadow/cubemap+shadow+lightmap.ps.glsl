// Shadow receiver: environment cube map over the base texture, with a light map.
uniform vec4 lightMapBlendColor;
layout(binding = 0) uniform sampler2D stage0;
layout(binding = 1) uniform samplerCube environment;
layout(binding = 2) uniform sampler2D lightMap;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 base = texture(stage0, oT0.xy);
    vec3 c = base.rgb * oD0.rgb;
    c *= mix(vec3(1.0), texture(lightMap, oT2.xy).rgb * 2.0, lightMapBlendColor.a) * lightMapBlendColor.rgb;
    vec3 env = texture(environment, oT1.xyz).rgb;
    c += env * (1.0 - base.a) * 0.5;
    c *= light_left();
    return vec4(c, oD0.a);
}
