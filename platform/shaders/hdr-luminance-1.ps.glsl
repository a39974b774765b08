// HDR luminance, first step: the average log luminance of four scene taps.
uniform vec4 tcLumOffsets[4];
layout(binding = 0) uniform sampler2D scene;

vec4 shade() {
    float sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec3 c = texture(scene, oT0.xy + tcLumOffsets[i].xy).rgb;
        sum += log(dot(c, vec3(0.2125, 0.7154, 0.0721)) + 0.0001);
    }
    return vec4(sum * 0.25, 0.0, 0.0, 1.0);
}
