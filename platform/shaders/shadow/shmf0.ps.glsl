// Shadow receiver, vertex colour only (no texture).
uniform vec4 tintColor;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    return vec4(oD0.rgb * tintColor.rgb * light_left(), oD0.a * tintColor.a);
}
