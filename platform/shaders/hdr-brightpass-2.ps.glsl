// HDR bloom, horizontal: nine taps along x, weighted by a normal density.
uniform float HBloomWeights[9];
uniform float HBloomOffsets[9];
layout(binding = 0) uniform sampler2D stage0;

vec4 shade() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 9; ++i) sum += texture(stage0, oT0.xy + vec2(HBloomOffsets[i], 0.0)).rgb * HBloomWeights[i];
    return vec4(sum, 1.0);
}
