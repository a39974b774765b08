// XFORM: positions, normals and the eye, in object, world and eye space.
fragment transform_and_write_position {
    o_position = row_transform4(vec4(in_position.xyz, 1.0), worldviewproj[0], worldviewproj[1], worldviewproj[2],
                                worldviewproj[3]);
}

// A pre-transformed vertex: screen coordinates back to clip space.
fragment write_untransformed_position {
    o_position = vantrello_screen_to_clip(in_position);
}

fragment calculate_objectspace_position {
    objectspace_position = in_position.xyz;
    world_position = row_transform3(vec4(objectspace_position, 1.0), world[0], world[1], world[2]);
}

fragment calculate_objectspace_normal {
    objectspace_normal = in_normal;
    world_normal = normalize(row_transform3(vec4(objectspace_normal, 0.0), world[0], world[1], world[2]));
}

fragment transform_to_eyespace {
    eyespace_position = row_transform3(vec4(objectspace_position, 1.0), worldview[0], worldview[1], worldview[2]);
}

// The normal by the inverse transpose of world-view, for lighting in eye
// space; lights are given in world space, so the world normal is kept too.
fragment transform_normal_to_eyespace {
    eyespace_normal = normalize(row_transform3(vec4(objectspace_normal, 0.0), worldviewit[0], worldviewit[1],
                                               worldviewit[2]));
}

fragment create_normalized_eye_to_vertex {
    vec3 v = world_position - eye.xyz;
    eye_to_vertex = dot(v, v) > 0.0 ? normalize(v) : vec3(0.0, 0.0, 1.0);
}
