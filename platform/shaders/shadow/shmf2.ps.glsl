// Shadow receiver of the plain lit material (stage mode 1 and the cube-map
// modes drawn without shader effects): the base texture times the vertex
// colour, its alpha the texture's, both times the tint, darkened where
// shadowed.
uniform vec4 tintColor;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 t = texture(stage0, oT0.xy);
    return vec4(t.rgb * oD0.rgb * tintColor.rgb * light_left(), t.a * tintColor.a);
}
