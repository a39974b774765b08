// SM: shadow maps. Rendering a map writes the light's projection as the
// position and the depth into set 4 (smpick4.x) for a colour map; drawing
// with a map writes the map coordinates into set 5 (smpick5) and the depth
// and the sun's falloff into set 4 (smpick4.x, smpick4.y).
uniform vec4 worldviewprojLight[4];
uniform vec4 shadow_slope_bias;  // (s, s, constant bias, 0)
uniform vec4 shadow_map_directional_light_diffuse[4];
uniform vec4 shadow_map_directional_light_specular[4];
uniform vec4 shadow_map_directional_light_direction[4];

vec4 proj_light = vec4(0.0, 0.0, 0.0, 1.0);
float rcp_proj_light = 1.0;
vec4 smpick4 = vec4(0.0, 0.0, 0.0, 1.0);
vec4 smpick5 = vec4(0.0, 0.0, 0.0, 1.0);

vec4 light_projection(vec3 p) {
    return row_transform4(vec4(p, 1.0), worldviewprojLight[0], worldviewprojLight[1], worldviewprojLight[2],
                          worldviewprojLight[3]);
}

fragment transform_and_write_proj_light {
    proj_light = light_projection(in_position.xyz);
}

fragment transform_and_write_object_normal {
    objectspace_normal = in_normal;
    world_normal = normalize(row_transform3(vec4(in_normal, 0.0), world[0], world[1], world[2]));
}

fragment write_proj_light {
    o_position = proj_light;
}

fragment generate_rcp_proj_light {
    rcp_proj_light = proj_light.w != 0.0 ? 1.0 / proj_light.w : 1.0;
}

fragment clear_smpick4 {
    smpick4 = vec4(0.0, 0.0, 0.0, 1.0);
}

fragment clear_smpick5 {
    smpick5 = vec4(0.0, 0.0, 0.0, 1.0);
}

fragment compute_depth_and_write_smpick4_x {
    smpick4.x = proj_light.z * rcp_proj_light;
}

// The bias moves the caster's depth away from the light, so that a surface
// does not shadow itself; surfaces turned away from the light take more, in
// proportion to how far the depth changes across one texel of the map.
fragment sub_slope_depth_bias_smpick4_x {
    float facing = abs(dot(world_normal, normalize(shadow_map_directional_light_direction[0].xyz + vec3(0.0, 0.0, 1.0e-6))));
    float slope = sqrt(max(1.0 - facing * facing, 0.0)) / max(facing, 0.05);
    smpick4.x += shadow_slope_bias.z + shadow_slope_bias.x * slope;
}

fragment compute_texture_coordinates_and_write_smpick5 {
    smpick5 = vec4(proj_light.x * rcp_proj_light * 0.5 + 0.5, -proj_light.y * rcp_proj_light * 0.5 + 0.5,
                   proj_light.z * rcp_proj_light, 1.0);
}

fragment compute_falloff_and_write_smpick4_y {
    vec3 to_light = -shadow_map_directional_light_direction[0].xyz;
    smpick4.y = dot(to_light, to_light) > 0.0 ? max(dot(world_normal, normalize(to_light)), 0.0) : 0.0;
}

fragment write_smpick4 {
    oT4 = smpick4;
}

fragment write_smpick5 {
    oT5 = smpick5;
}
