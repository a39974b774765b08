// The screen glow's clip pass: alpha says how far a pixel's brightness
// stands above the threshold (0 for everything darker), and only that
// reaches the display. The colour is kept everywhere, so that the blurred
// halo takes the colour around it instead of fading towards black.
layout(binding = 0) uniform sampler2D stage0;

const float threshold = 0.6;
vec4 shade() {
    vec3 c = texture(stage0, oT0.xy).rgb;
    float brightness = max(c.r, max(c.g, c.b));
    return vec4(c, max(brightness - threshold, 0.0) / (1.0 - threshold));
}
