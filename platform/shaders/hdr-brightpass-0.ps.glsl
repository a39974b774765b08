// HDR bright pass: the scene averaged over four taps, less the threshold,
// so only what is brighter than it feeds the bloom.
uniform float fBrightPassThreshold;
uniform vec4 tcDownSampleOffsets[4];
layout(binding = 0) uniform sampler2D scene;

vec4 shade() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i) sum += texture(scene, oT0.xy + tcDownSampleOffsets[i].xy).rgb;
    return vec4(max(sum * 0.25 - vec3(fBrightPassThreshold), vec3(0.0)), 1.0);
}
