// Shadow receiver for a reflective surface: the base texture mixed with
// a cube-map reflection on stage 1 by the reflectivity.
uniform float reflectivity;
layout(binding = 0) uniform sampler2D stage0;
layout(binding = 1) uniform samplerCube reflection;
#include "shadow_lookup.glsl"

vec4 shade() {
    vec4 base = texture(stage0, oT0.xy) * oD0;
    vec3 c = mix(base.rgb, texture(reflection, oT1.xyz).rgb, reflectivity);
    return vec4(c * light_left(), base.a);
}
