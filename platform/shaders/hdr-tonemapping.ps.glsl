// HDR tone mapping: the scene scaled by exposure over the adapted
// luminance, compressed into display range, with the bloom added.
uniform float fExposure;
uniform float fGaussianScalar;
uniform bool bEnableBloom;
layout(binding = 0) uniform sampler2D scene;
layout(binding = 1) uniform sampler2D luminance;
layout(binding = 2) uniform sampler2D bloom;

vec4 shade() {
    vec3 c = texture(scene, oT0.xy).rgb;
    float adapted = max(texture(luminance, vec2(0.5)).r, 0.001);
    c *= fExposure / adapted;
    c /= vec3(1.0) + c;
    if (bEnableBloom) c += fGaussianScalar * texture(bloom, oT0.xy).rgb;
    return vec4(c, 1.0);
}
