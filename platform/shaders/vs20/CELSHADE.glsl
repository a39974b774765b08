// CELSHADE: the brightness under the first directional light as a
// coordinate into a ramp texture on stage 1.
fragment write_cel_shade_texture_coordinate {
    vec3 to_light = -directional_light_direction[0].xyz;
    float n = dot(to_light, to_light) > 0.0 ? dot(world_normal, normalize(to_light)) : 1.0;
    oT1 = vec4(clamp(n, 0.0, 1.0), 0.5, 0.0, 1.0);
}
