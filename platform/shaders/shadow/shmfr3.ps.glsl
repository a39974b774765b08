// Shadow-map render of a texture-class material: as shmfr, and where the
// base texture is cut out by its alpha the caster leaves no shadow.
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_depth.glsl"
const float cutOutAlpha = 0.5;
vec4 shade() {
    if (texture(stage0, oT0.xy).a < cutOutAlpha) discard;
    return encode_depth(clamp(oT4.x, 0.0, 1.0));
}
