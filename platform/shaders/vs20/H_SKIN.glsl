// H_SKIN: two-bone skinning on the card. A vertex holds each influence's
// offset and normal in its bone's space (position and blend weight, normal
// and set 1), the bones' first registers (set 2) and the weights (set 3).
uniform vec4 hardware_bone_matrix[MAX_BONE_COUNT * 3];

vec3 bone_transform(int first, vec4 p) {
    return row_transform3(p, hardware_bone_matrix[first], hardware_bone_matrix[first + 1],
                          hardware_bone_matrix[first + 2]);
}

void skin_vertex() {
    int a = int(in_texcoord2.x + 0.5);
    int b = int(in_texcoord2.y + 0.5);
    float wa = in_texcoord3.x;
    float wb = in_texcoord3.y;
    objectspace_position = bone_transform(a, vec4(in_position.xyz, 1.0)) * wa +
                           bone_transform(b, vec4(in_blend_weight.xyz, 1.0)) * wb;
    vec3 n = bone_transform(a, vec4(in_normal, 0.0)) * wa + bone_transform(b, vec4(in_texcoord1.xyz, 0.0)) * wb;
    objectspace_normal = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, 1.0);
    world_position = row_transform3(vec4(objectspace_position, 1.0), world[0], world[1], world[2]);
    world_normal = normalize(row_transform3(vec4(objectspace_normal, 0.0), world[0], world[1], world[2]));
}

fragment calculate_skin_vertex {
    skin_vertex();
    o_position = row_transform4(vec4(objectspace_position, 1.0), worldviewproj[0], worldviewproj[1],
                                worldviewproj[2], worldviewproj[3]);
}

fragment calculate_skin_vertex_apply_shadow_map {
    skin_vertex();
    o_position = row_transform4(vec4(objectspace_position, 1.0), worldviewproj[0], worldviewproj[1],
                                worldviewproj[2], worldviewproj[3]);
    proj_light = light_projection(objectspace_position);
}

fragment calculate_skin_vertex_render_shadow_map {
    skin_vertex();
    proj_light = light_projection(objectspace_position);
}
