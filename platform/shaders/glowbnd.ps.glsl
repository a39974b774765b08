// The glow's boundary: the alpha mask left by glowing objects, widened by
// its four neighbours, so the glow reaches a little past the object.
layout(binding = 0) uniform sampler2D stage0;

vec4 shade() {
    vec2 step = vec2(1.0) / vec2(textureSize(stage0, 0));
    float a = texture(stage0, oT0.xy).a;
    a = max(a, texture(stage0, oT0.xy + vec2(step.x, 0.0)).a);
    a = max(a, texture(stage0, oT0.xy - vec2(step.x, 0.0)).a);
    a = max(a, texture(stage0, oT0.xy + vec2(0.0, step.y)).a);
    a = max(a, texture(stage0, oT0.xy - vec2(0.0, step.y)).a);
    return vec4(oD0.rgb, a);
}
