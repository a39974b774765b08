// FOG: fog factors, 1 for no fog and 0 for full fog, to the device's fog
// or into a texture coordinate read by a fog texture. fog_constant is
// (start, end, 1 / (end - start), -start / (end - start)).
uniform vec4 fog_constant;
uniform vec4 scattering_fog_constant;  // (distance of full fog, 0, 0, 0)

fragment calculate_linear_normal_fog_factor {
    float depth = dot(vec4(objectspace_position, 1.0), worldview[2]);
    fog_factor = clamp((fog_constant.y - depth) * fog_constant.z, 0.0, 1.0);
}

// Height fog thickens towards the ground plane, over the same range.
fragment calculate_height_fog_factor {
    fog_factor = clamp((fog_constant.y - abs(world_position.y)) * fog_constant.z, 0.0, 1.0);
}

fragment write_d3d_fog_factor {
    oFog = fog_factor;
}

fragment write_fog_to_texture_coordinate_1 {
    oT1 = vec4(fog_factor, 0.5, 0.0, 1.0);
}

fragment write_fog_to_texture_coordinate_2 {
    oT2 = vec4(fog_factor, 0.5, 0.0, 1.0);
}

fragment scattering_fog {
    float distance = length(eyespace_position);
    oFog = clamp(1.0 - distance / max(scattering_fog_constant.x, 1.0), 0.0, 1.0);
}
