// Shadow receiver with a light map and self-illumination in the base alpha.
uniform vec4 tintColor;
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 c = texture(stage0, oT0.xy) * oD0 * tintColor;
    vec3 lit = c.rgb * texture(stage1, oT1.xy).rgb * 2.0 * light_left();
    return vec4(mix(lit, c.rgb, c.a), 1.0);
}
