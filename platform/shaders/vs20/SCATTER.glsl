// SCATTER: daylight scattering along the view ray instead of lighting. The
// extinction goes to the diffuse colour (it multiplies the surface) and the
// in-scattered light to the specular colour (it is added).
uniform vec4 sun_direction;
uniform vec4 sun_color;  // rgb, intensity in w
uniform vec4 f_hg;  // (1 - g^2, 1 + g, 2g, 0)
uniform vec4 beta1_plus_beta2;
uniform vec4 one_over_beta1_plus_beta2;
uniform vec4 beta_dash_1;
uniform vec4 beta_dash_2;
uniform vec4 terrain_reflectance;
uniform vec4 term_multpliers;  // (0, in-scattering scale, 0, 0)
uniform vec4 texture_coordinate_transformation1_1;
uniform vec4 texture_coordinate_transformation1_2;

void scatter(float shadow) {
    float s = length(eyespace_position);
    vec3 extinction = exp(-beta1_plus_beta2.rgb * s);
    float c = dot(sun_direction.xyz, -eye_to_vertex);
    float rayleigh = 1.0 + c * c;
    float mie = f_hg.x / pow(max(f_hg.y - f_hg.z * c, 1.0e-4), 1.5);
    vec3 inscatter = (beta_dash_1.rgb * rayleigh + beta_dash_2.rgb * mie) * one_over_beta1_plus_beta2.rgb *
                     (1.0 - extinction) * sun_color.rgb * sun_color.w;
    oD0 = vec4(extinction * terrain_reflectance.rgb * shadow, 1.0);
    oD1 = vec4(inscatter * term_multpliers.y, 0.0);
}

fragment scattering {
    scatter(1.0);
}

// With a shadow map the sun's share is left to the shadow test.
fragment scattering_to_shadow {
    scatter(1.0);
    smpick4.y = max(dot(world_normal, sun_direction.xyz), 0.0);
}

fragment write_stage_scattering_texture_blend_coordinates {
    oT0 = in_texcoord0;
    oT1 = in_texcoord0;
}

fragment write_stage_scattering_lightmap_coordinates {
    oT0 = in_texcoord0;
    oT1 = in_texcoord1;
}

fragment write_stage_scattering_texture_blend_lightmap_coordinates {
    oT0 = in_texcoord0;
    oT1 = in_texcoord0;
    oT2 = in_texcoord1;
}
