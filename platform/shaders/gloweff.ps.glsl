// One step of the screen glow's blur: four taps of the same texture along
// the quad's four coordinate sets, weighted 8, 6, 4 and 2 over 36. Colour
// and the glow's strength in alpha are blurred alike; the two quads of a
// pass (opposite directions) add up on the target to about the picture's
// own brightness.
uniform vec4 tapWeight0;
uniform vec4 tapWeight1;
uniform vec4 tapWeight2;
uniform vec4 tapWeight3;
layout(binding = 0) uniform sampler2D stage0;
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 2) uniform sampler2D stage2;
layout(binding = 3) uniform sampler2D stage3;

vec4 shade() {
    vec4 sum = texture(stage0, oT0.xy) * tapWeight0 + texture(stage1, oT1.xy) * tapWeight1 +
               texture(stage2, oT2.xy) * tapWeight2 + texture(stage3, oT3.xy) * tapWeight3;
    return sum;
}
