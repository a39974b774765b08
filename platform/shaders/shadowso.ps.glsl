// Shadow-map filter: the plain map or four offset taps of it, the strongest
// tap weighted by the quad's colour; the target keeps the largest.
layout(binding = 0) uniform sampler2D stage0;
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 2) uniform sampler2D stage2;
layout(binding = 3) uniform sampler2D stage3;

vec4 shade() {
    vec4 t = max(max(texture(stage0, oT0.xy), texture(stage1, oT1.xy)),
                 max(texture(stage2, oT2.xy), texture(stage3, oT3.xy)));
    return vec4(t.rgb * oD0.rgb, 1.0);
}
