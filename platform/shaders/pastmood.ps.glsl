// Sepia: the picture's luminance toned brown.
layout(binding = 0) uniform sampler2D stage0;

vec4 shade() {
    vec4 c = texture(stage0, oT0.xy) * oD0;
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    return vec4(y * vec3(1.07, 0.74, 0.43), c.a);
}
