// Dot3 bump mapping: the normal
// map of stage 1 against the light direction carried in the specular
// colour, times the main light's diffuse colour.
uniform bool bHemiLighting;
uniform bool bUseWhiteSpecular;
uniform vec4 dot3LightDiffuse;
layout(binding = 0) uniform sampler2D stage0;
layout(binding = 1) uniform sampler2D stage1;

vec4 shade() {
    vec4 base = texture(stage0, oT0.xy) * oD0;
    vec3 n = texture(stage1, oT1.xy).rgb * 2.0 - 1.0;
    vec3 l = oD1.rgb * 2.0 - 1.0;
    float diffuse = bHemiLighting ? dot(n, l) * 0.5 + 0.5 : max(dot(n, l), 0.0);
    vec3 c = base.rgb * diffuse * dot3LightDiffuse.rgb;
    return vec4(c, base.a);
}
