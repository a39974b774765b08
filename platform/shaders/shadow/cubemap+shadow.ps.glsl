// Shadow receiver: environment cube map over the base texture.
uniform vec4 tFactorColor;
layout(binding = 0) uniform sampler2D stage0;
layout(binding = 1) uniform samplerCube environment;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 base = texture(stage0, oT0.xy);
    base *= tFactorColor;
    vec3 c = base.rgb * oD0.rgb;
    vec3 env = texture(environment, oT1.xyz).rgb;
    c += env * (1.0 - base.a) * 0.5;
    c *= light_left();
    return vec4(c, oD0.a);
}
