// Shadow-map render: the caster's depth from the light (oT4.x, biased by the
// vertex shader), in this folder's coding.
#include "shadow_depth.glsl"
vec4 shade() { return encode_depth(clamp(oT4.x, 0.0, 1.0)); }
