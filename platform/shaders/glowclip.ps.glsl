// The screen glow's clip pass: only the bright parts of the frame stay.
layout(binding = 0) uniform sampler2D stage0;

const float threshold = 0.6;
vec4 shade() {
    vec3 c = texture(stage0, oT0.xy).rgb;
    float brightness = max(c.r, max(c.g, c.b));
    return vec4(brightness > threshold ? c * (brightness - threshold) / (1.0 - threshold) : vec3(0.0), 1.0);
}
