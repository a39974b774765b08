// Shadow receiver, two textures blended by the vertex alpha.
uniform vec4 tintColor;
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 c = mix(texture(stage0, oT0.xy), texture(stage1, oT1.xy), oD0.a) * tintColor;
    return vec4(c.rgb * oD0.rgb * light_left(), 1.0);
}
