// HDR bright-pass downsample: sixteen taps averaged into a quarter-size target.
uniform vec4 tcDownSampleOffsets2[16];
layout(binding = 0) uniform sampler2D bright;

vec4 shade() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i) sum += texture(bright, oT0.xy + tcDownSampleOffsets2[i].xy).rgb;
    return vec4(sum / 16.0, 1.0);
}
