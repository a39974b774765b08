// Shadow receiver for stage modes that only need the shadow: the base texture, tinted, darkened where shadowed.
uniform vec4 tintColor;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 c = texture(stage0, oT0.xy) * oD0 * tintColor;
    return vec4(c.rgb * light_left(), c.a);
}
