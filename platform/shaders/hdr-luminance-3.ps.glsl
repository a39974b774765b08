// HDR adaptation: the eye's luminance moves towards the frame's, by the
// time that passed.
uniform float g_fElapsedTime;
layout(binding = 0) uniform sampler2D adapted;
layout(binding = 1) uniform sampler2D current;

vec4 shade() {
    float previous = texture(adapted, vec2(0.5)).r;
    float now = texture(current, vec2(0.5)).r;
    return vec4(previous + (now - previous) * (1.0 - exp(-g_fElapsedTime * 2.0)), 0.0, 0.0, 1.0);
}
