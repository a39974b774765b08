// Shadow receiver with a light map on stage 1.
uniform vec4 tintColor;
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 c = texture(stage0, oT0.xy) * oD0 * tintColor;
    return vec4(c.rgb * texture(stage1, oT1.xy).rgb * 2.0 * light_left(), c.a);
}
