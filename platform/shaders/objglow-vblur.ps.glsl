// The object glow's vertical blur: nine taps along y, weighted by a normal density.
uniform float VBloomWeights[9];
uniform float VBloomOffsets[9];
layout(binding = 0) uniform sampler2D stage0;

vec4 shade() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 9; ++i) sum += texture(stage0, oT0.xy + vec2(0.0, VBloomOffsets[i])).rgb * VBloomWeights[i];
    return vec4(sum, 1.0);
}
