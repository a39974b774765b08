// H_BLEND: the one-weight blend between the mesh's two node matrices.
uniform vec4 vertex_blend_matrix_0[3];
uniform vec4 vertex_blend_matrix_1[3];

void blend_vertex() {
    float w = in_blend_weight.x;
    vec4 p = vec4(in_position.xyz, 1.0);
    objectspace_position = row_transform3(p, vertex_blend_matrix_0[0], vertex_blend_matrix_0[1],
                                          vertex_blend_matrix_0[2]) * w +
                           row_transform3(p, vertex_blend_matrix_1[0], vertex_blend_matrix_1[1],
                                          vertex_blend_matrix_1[2]) * (1.0 - w);
    vec4 n = vec4(in_normal, 0.0);
    vec3 blended = row_transform3(n, vertex_blend_matrix_0[0], vertex_blend_matrix_0[1], vertex_blend_matrix_0[2]) * w +
                   row_transform3(n, vertex_blend_matrix_1[0], vertex_blend_matrix_1[1], vertex_blend_matrix_1[2]) *
                       (1.0 - w);
    objectspace_normal = dot(blended, blended) > 0.0 ? normalize(blended) : vec3(0.0, 0.0, 1.0);
    world_position = row_transform3(vec4(objectspace_position, 1.0), world[0], world[1], world[2]);
    world_normal = normalize(row_transform3(vec4(objectspace_normal, 0.0), world[0], world[1], world[2]));
}

fragment calculate_blend_vertex_apply_shadow_map {
    blend_vertex();
    o_position = row_transform4(vec4(objectspace_position, 1.0), worldviewproj[0], worldviewproj[1],
                                worldviewproj[2], worldviewproj[3]);
    proj_light = light_projection(objectspace_position);
}

fragment calculate_blend_vertex_render_shadow_map {
    blend_vertex();
    proj_light = light_projection(objectspace_position);
}
