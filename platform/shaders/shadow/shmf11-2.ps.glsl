// Shadow receiver with dot3 bump mapping, specular.
uniform bool bHemiLighting;
uniform float dot3LightDiffuse[4];
uniform bool bUseWhiteSpecular;
uniform int specularMethod;
layout(binding = 1) uniform sampler2D stage1;
layout(binding = 0) uniform sampler2D stage0;
#include "shadow_lookup.glsl"
vec4 shade() {
    vec4 base = texture(stage0, oT0.xy) * oD0;
    vec3 n = texture(stage1, oT1.xy).rgb * 2.0 - 1.0;
    vec3 l = oD1.rgb * 2.0 - 1.0;
    float diffuse = bHemiLighting ? dot(n, l) * 0.5 + 0.5 : max(dot(n, l), 0.0);
    vec3 c = base.rgb * diffuse * vec3(dot3LightDiffuse[0], dot3LightDiffuse[1], dot3LightDiffuse[2]);
    vec3 h = normalize(l + vec3(0.0, 0.0, 1.0));
    float s = pow(max(dot(n, h), 0.0), specularMethod != 0 ? 32.0 : 16.0);
    c += (bUseWhiteSpecular ? vec3(1.0) : base.rgb) * s * base.a;
    return vec4(c * light_left(), base.a);
}
