// Shadow receiver, texture with its alpha as the coverage.
uniform vec4 tintColor;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 t = texture(stage0, oT0.xy);
    return vec4(t.rgb * oD0.rgb * tintColor.rgb * light_left(), t.a * oD0.a);
}
