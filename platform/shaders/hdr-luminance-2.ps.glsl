// HDR luminance, reduction by three: the mean of a 3 x 3 neighbourhood; the
// last step turns the mean log luminance back into a luminance.
uniform vec4 tcDSOffsets[9];
layout(binding = 0) uniform sampler2D source;

vec4 shade() {
    float sum = 0.0;
    for (int i = 0; i < 9; ++i) sum += texture(source, oT0.xy + tcDSOffsets[i].xy).r;
    float mean = sum / 9.0;
    bool last = textureSize(source, 0).x <= 3;
    return vec4(last ? exp(mean) : mean, 0.0, 0.0, 1.0);
}
