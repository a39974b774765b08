// LIGHT: the device lights, in world space (where the device's lights
// are given), accumulated without the material into diffuse_light and
// specular_light; the colour fragments then combine them with the
// material or the vertex colours.
#include "LIGHT_ARRAYS"
uniform vec4 material_ambient;
uniform vec4 material_diffuse;
uniform vec4 material_specular;
uniform vec4 material_emissive;
uniform vec4 material_specular_power;
uniform vec4 ambient_light_color;
uniform ivec4 account_point_light;
uniform ivec4 account_directional_light;
uniform ivec4 account_spot_light;
uniform vec4 dot3_light_direction[2];
uniform vec4 dot3_light_diffuse[2];

float specular_term(vec3 to_light) {
    vec3 h = normalize(to_light - eye_to_vertex);
    return pow(max(dot(world_normal, h), 0.0), max(material_specular_power.x, 1.0));
}

// The "special" lights wrap around the terminator (half of the back lit).
float lambert(vec3 to_light, bool wrap) {
    float d = dot(world_normal, to_light);
    return wrap ? clamp(d * 0.5 + 0.5, 0.0, 1.0) : max(d, 0.0);
}

void point_lights(bool with_specular, bool wrap) {
    int count = min(account_point_light.x, POINT_LIGHT_SLOTS);
    for (int i = 0; i < count; ++i) {
        vec3 to_light = point_light_position[i].xyz - world_position;
        float d = length(to_light);
        vec4 a = point_light_attenuation[i];  // (attenuation 0, 1, 2, range)
        if (d > a.w) continue;
        to_light = d > 0.0 ? to_light / d : world_normal;
        float falloff = 1.0 / max(a.x + a.y * d + a.z * d * d, 1.0e-6);
        float n = lambert(to_light, wrap);
        diffuse_light.rgb += falloff * n * point_light_diffuse[i].rgb;
        if (with_specular && n > 0.0) specular_light.rgb += falloff * specular_term(to_light) * point_light_specular[i].rgb;
    }
}

void directional_lights(bool with_specular, bool wrap) {
    int count = min(account_directional_light.x, DIRECTIONAL_LIGHT_SLOTS);
    for (int i = 0; i < count; ++i) {
        vec3 to_light = -directional_light_direction[i].xyz;
        to_light = dot(to_light, to_light) > 0.0 ? normalize(to_light) : vec3(0.0, 0.0, 1.0);
        float n = lambert(to_light, wrap);
        diffuse_light.rgb += n * directional_light_diffuse[i].rgb;
        if (with_specular && n > 0.0) specular_light.rgb += specular_term(to_light) * directional_light_specular[i].rgb;
    }
}

void spot_lights(bool with_specular) {
    int count = min(account_spot_light.x, SPOT_LIGHT_SLOTS);
    for (int i = 0; i < count; ++i) {
        vec3 to_light = spot_light_position[i].xyz - world_position;
        float d = length(to_light);
        vec4 a = spot_light_attenuation[i];
        if (d > a.w) continue;
        to_light = d > 0.0 ? to_light / d : world_normal;
        float cone = clamp(dot(-to_light, normalize(spot_light_direction[i].xyz)), 0.0, 1.0);
        float falloff = pow(cone, max(spot_light_falloff[i].x, 1.0)) / max(a.x + a.y * d + a.z * d * d, 1.0e-6);
        float n = lambert(to_light, false);
        diffuse_light.rgb += falloff * n * spot_light_diffuse[i].rgb;
        if (with_specular && n > 0.0) specular_light.rgb += falloff * specular_term(to_light) * spot_light_specular[i].rgb;
    }
}

fragment clear_diffuse_color {
    diffuse_light = vec4(0.0);
}

fragment clear_specular_color {
    specular_light = vec4(0.0);
}

fragment set_default_diffuse_color {
    diffuse_light = vec4(1.0);
}

fragment set_default_specular_color {
    specular_light = vec4(0.0);
}

fragment add_point_light {
    point_lights(true, false);
}

fragment add_point_light_no_specular {
    point_lights(false, false);
}

fragment add_point_light_special {
    point_lights(false, true);
}

fragment add_directional_light {
    directional_lights(true, false);
}

fragment add_directional_light_no_specular {
    directional_lights(false, false);
}

fragment add_directional_light_special {
    directional_lights(false, true);
}

fragment add_spot_light {
    spot_lights(true);
}

fragment add_spot_light_no_specular {
    spot_lights(false);
}

// The sun in texture space for the bump pass: set 5 holds it biased into
// 0..1, and the sun's colour joins the diffuse light.
fragment calculate_dot3_light {
    vec3 l = dot3_light_direction[0].xyz;
    vec3 t = vec3(dot(l, in_texcoord1.xyz), dot(l, in_texcoord2.xyz), dot(l, in_texcoord3.xyz));
    oT5 = vec4((dot(t, t) > 0.0 ? normalize(t) : vec3(0.0, 0.0, 1.0)) * 0.5 + 0.5, 1.0);
    diffuse_light.rgb += dot3_light_diffuse[0].rgb;
}

fragment calculate_world_ambient_with_material {
    world_ambient = ambient_light_color * material_ambient + material_emissive;
}

fragment calculate_world_ambient_with_vertex_color_1 {
    world_ambient = ambient_light_color * in_diffuse + material_emissive;
}

fragment calculate_world_ambient_with_vertex_color_2 {
    world_ambient = ambient_light_color * in_specular + material_emissive;
}

fragment clear_world_ambient {
    world_ambient = vec4(0.0);
}

fragment write_diffuse_color {
    oD0 = vec4(clamp(world_ambient.rgb + diffuse_light.rgb * material_diffuse.rgb, 0.0, 1.0), material_diffuse.a);
}

fragment write_diffuse_color_with_material_diffuse {
    oD0 = vec4(clamp(world_ambient.rgb + diffuse_light.rgb * material_diffuse.rgb, 0.0, 1.0), material_diffuse.a);
}

fragment write_diffuse_color_with_vertex_diffuse {
    oD0 = vec4(clamp(world_ambient.rgb + diffuse_light.rgb * in_diffuse.rgb, 0.0, 1.0), in_diffuse.a);
}

fragment write_diffuse_color_with_vertex_diffuse_without_ambient {
    oD0 = in_diffuse;
}

fragment write_diffuse_color_to_T6 {
    oT6 = oD0;
}

fragment write_vertex_diffuse_color {
    oD0 = in_diffuse;
}

fragment write_vertex_specular_color {
    oD1 = in_specular;
}

// The specular colour's alpha is its source's, as in fixed-function
// lighting: the shadowed ground's stage programs blend by it.
fragment write_specular_color {
    oD1 = vec4(clamp(specular_light.rgb * material_specular.rgb, 0.0, 1.0), material_specular.a);
}

fragment write_specular_color_with_material_specular {
    oD1 = vec4(clamp(specular_light.rgb * material_specular.rgb, 0.0, 1.0), material_specular.a);
}

fragment write_specular_color_with_vertex_specular {
    oD1 = vec4(clamp(specular_light.rgb * in_specular.rgb, 0.0, 1.0), in_specular.a);
}
