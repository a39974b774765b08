// Shadow receiver for the four-texture ground blend.
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 2) uniform sampler2D stage2;
layout(binding = 3) uniform sampler2D stage3;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 weights = oD0 / max(dot(oD0, vec4(1.0)), 1e-4);
    vec4 c = texture(stage0, oT0.xy) * weights.r + texture(stage1, oT1.xy) * weights.g +
             texture(stage2, oT2.xy) * weights.b + texture(stage3, oT3.xy) * weights.a;
    return vec4(c.rgb * oD1.rgb * 2.0 * light_left(), 1.0);
}
