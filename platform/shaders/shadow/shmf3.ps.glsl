// Shadow receiver for projected draws: the base texture sampled projectively.
uniform vec4 tintColor;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 c = textureProj(stage0, oT0.xyw) * oD0 * tintColor;
    return vec4(c.rgb * light_left(), c.a);
}
