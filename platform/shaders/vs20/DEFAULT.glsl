// DEFAULT: the state the fragments share, the helpers they use, and the
// texture-coordinate fragments. Matrices arrive as registers: a transform
// whose registers hold the rows of the transposed matrix is applied with
// row_transform (one dot product per register); a texture transform's
// registers hold the rows of the matrix itself (row_combine).
uniform vec4 constant_values;  // (0, 0.5, 1, log2 e)
uniform vec4 constant_values2;  // (2, 0, 0, 0)
uniform vec4 worldviewproj[4];
uniform vec4 world[3];
uniform vec4 model_to_world[3];
uniform vec4 worldview[3];
uniform vec4 worldviewit[3];
uniform vec4 eye;
uniform vec4 texture_transform_0[4];
uniform vec4 texture_transform_1[4];
uniform vec4 texture_transform_2[4];
uniform vec4 texture_transform_3[4];
uniform vec4 texture_transform_4[4];
uniform vec4 texture_transform_5[4];
uniform vec4 texture_transform_6[4];
uniform vec4 texture_transform_7[4];
uniform vec4 cube_mapping_texture_transformation[3];

// Computed by the fragments, read by later ones.
vec3 objectspace_position = vec3(0.0);
vec3 objectspace_normal = vec3(0.0, 0.0, 1.0);
vec3 world_position = vec3(0.0);
vec3 world_normal = vec3(0.0, 0.0, 1.0);
vec3 eye_to_vertex = vec3(0.0, 0.0, 1.0);
vec3 eyespace_position = vec3(0.0);
vec3 eyespace_normal = vec3(0.0, 0.0, 1.0);
vec3 cube_coordinates = vec3(0.0, 0.0, 1.0);
vec3 texture_space_eye = vec3(0.0, 0.0, 1.0);
vec4 diffuse_light = vec4(0.0);
vec4 specular_light = vec4(0.0);
vec4 world_ambient = vec4(0.0);
float fog_factor = 1.0;

vec4 row_transform4(vec4 p, vec4 r0, vec4 r1, vec4 r2, vec4 r3) {
    return vec4(dot(p, r0), dot(p, r1), dot(p, r2), dot(p, r3));
}

vec3 row_transform3(vec4 p, vec4 r0, vec4 r1, vec4 r2) { return vec3(dot(p, r0), dot(p, r1), dot(p, r2)); }

vec4 row_combine4(vec4 c, vec4 r0, vec4 r1, vec4 r2, vec4 r3) { return c.x * r0 + c.y * r1 + c.z * r2 + c.w * r3; }

vec4 vertex_texcoord(int set) {
    switch (set) {
    case 0: return in_texcoord0;
    case 1: return in_texcoord1;
    case 2: return in_texcoord2;
    case 3: return in_texcoord3;
    case 4: return in_texcoord4;
    case 5: return in_texcoord5;
    case 6: return in_texcoord6;
    default: return in_texcoord7;
    }
}

// A two-component set as the device transforms it: (u, v, 1, 0).
vec4 transformed_texcoord(int stage, vec4 c) {
    vec4 p = vec4(c.xy, 1.0, 0.0);
    switch (stage) {
    case 0: return row_combine4(p, texture_transform_0[0], texture_transform_0[1], texture_transform_0[2], texture_transform_0[3]);
    case 1: return row_combine4(p, texture_transform_1[0], texture_transform_1[1], texture_transform_1[2], texture_transform_1[3]);
    case 2: return row_combine4(p, texture_transform_2[0], texture_transform_2[1], texture_transform_2[2], texture_transform_2[3]);
    case 3: return row_combine4(p, texture_transform_3[0], texture_transform_3[1], texture_transform_3[2], texture_transform_3[3]);
    case 4: return row_combine4(p, texture_transform_4[0], texture_transform_4[1], texture_transform_4[2], texture_transform_4[3]);
    case 5: return row_combine4(p, texture_transform_5[0], texture_transform_5[1], texture_transform_5[2], texture_transform_5[3]);
    case 6: return row_combine4(p, texture_transform_6[0], texture_transform_6[1], texture_transform_6[2], texture_transform_6[3]);
    default: return row_combine4(p, texture_transform_7[0], texture_transform_7[1], texture_transform_7[2], texture_transform_7[3]);
    }
}

void write_texcoord(int stage, vec4 c) {
    switch (stage) {
    case 0: oT0 = c; break;
    case 1: oT1 = c; break;
    case 2: oT2 = c; break;
    case 3: oT3 = c; break;
    case 4: oT4 = c; break;
    case 5: oT5 = c; break;
    case 6: oT6 = c; break;
    default: oT7 = c; break;
    }
}

fragment clear_texture_coordinates {
    oT0 = oT1 = oT2 = oT3 = oT4 = oT5 = oT6 = oT7 = vec4(0.0, 0.0, 0.0, 1.0);
}

fragment write_vertex_psize {
    o_point_size = in_point_size;
}

// The specular stage set-up reads set 0 on its first two stages.
fragment write_stage_specular_coordinates {
    oT0 = in_texcoord0;
    oT1 = in_texcoord0;
}

fragment write_transformed_camera_pos_to_texture_coordinate_1 {
    oT1 = vec4(row_transform3(vec4(world_position, 1.0), worldview[0], worldview[1], worldview[2]), 1.0);
}

// A reflection of the eye about the normal, turned into the cube map's axes.
fragment calculate_cube_mapping_texture_coordinates {
    vec3 r = reflect(eye_to_vertex, world_normal);
    cube_coordinates = row_transform3(vec4(r, 0.0), cube_mapping_texture_transformation[0],
                                      cube_mapping_texture_transformation[1], cube_mapping_texture_transformation[2]);
}

fragment write_cube_mapping_texture_coordinates_1 {
    oT1 = vec4(cube_coordinates, 1.0);
}

fragment write_cube_mapping_texture_coordinates_3 {
    oT3 = vec4(cube_coordinates, 1.0);
}

// The tangent-space vertex keeps its tangent, binormal and normal in sets 1 to 3.
fragment transform_normalized_eye_to_texture_space {
    vec3 to_eye = -eye_to_vertex;
    texture_space_eye = normalize(vec3(dot(to_eye, in_texcoord1.xyz), dot(to_eye, in_texcoord2.xyz),
                                       dot(to_eye, in_texcoord3.xyz)));
}

fragment write_texture_space_normalized_eye_to_texture_coordinates_2 {
    oT2 = vec4(texture_space_eye * 0.5 + 0.5, 1.0);
}
fragment write_default_texture_coordinate_0 {
    oT0 = in_texcoord0;
}

fragment write_transformed_texture_coordinate_0 {
    oT0 = transformed_texcoord(0, in_texcoord0);
}

fragment write_default_texture_coordinate_1 {
    oT1 = in_texcoord1;
}

fragment write_transformed_texture_coordinate_1 {
    oT1 = transformed_texcoord(1, in_texcoord1);
}

fragment write_default_texture_coordinate_2 {
    oT2 = in_texcoord2;
}

fragment write_transformed_texture_coordinate_2 {
    oT2 = transformed_texcoord(2, in_texcoord2);
}

fragment write_default_texture_coordinate_3 {
    oT3 = in_texcoord3;
}

fragment write_transformed_texture_coordinate_3 {
    oT3 = transformed_texcoord(3, in_texcoord3);
}

fragment write_default_texture_coordinate_4 {
    oT4 = in_texcoord4;
}

fragment write_transformed_texture_coordinate_4 {
    oT4 = transformed_texcoord(4, in_texcoord4);
}

fragment write_default_texture_coordinate_5 {
    oT5 = in_texcoord5;
}

fragment write_transformed_texture_coordinate_5 {
    oT5 = transformed_texcoord(5, in_texcoord5);
}

fragment write_default_texture_coordinate_6 {
    oT6 = in_texcoord6;
}

fragment write_transformed_texture_coordinate_6 {
    oT6 = transformed_texcoord(6, in_texcoord6);
}

fragment write_default_texture_coordinate_7 {
    oT7 = in_texcoord7;
}

fragment write_transformed_texture_coordinate_7 {
    oT7 = transformed_texcoord(7, in_texcoord7);
}

// A stage reading another stage's coordinate set.
fragment write_custom_texture_coordinate_0_from_1 {
    write_texcoord(0, vertex_texcoord(1));
}

fragment write_custom_transformed_texture_coordinate_0_from_1 {
    write_texcoord(0, transformed_texcoord(0, vertex_texcoord(1)));
}

fragment write_custom_texture_coordinate_0_from_2 {
    write_texcoord(0, vertex_texcoord(2));
}

fragment write_custom_transformed_texture_coordinate_0_from_2 {
    write_texcoord(0, transformed_texcoord(0, vertex_texcoord(2)));
}

fragment write_custom_texture_coordinate_0_from_3 {
    write_texcoord(0, vertex_texcoord(3));
}

fragment write_custom_transformed_texture_coordinate_0_from_3 {
    write_texcoord(0, transformed_texcoord(0, vertex_texcoord(3)));
}

fragment write_custom_texture_coordinate_0_from_4 {
    write_texcoord(0, vertex_texcoord(4));
}

fragment write_custom_transformed_texture_coordinate_0_from_4 {
    write_texcoord(0, transformed_texcoord(0, vertex_texcoord(4)));
}

fragment write_custom_texture_coordinate_0_from_5 {
    write_texcoord(0, vertex_texcoord(5));
}

fragment write_custom_transformed_texture_coordinate_0_from_5 {
    write_texcoord(0, transformed_texcoord(0, vertex_texcoord(5)));
}

fragment write_custom_texture_coordinate_0_from_6 {
    write_texcoord(0, vertex_texcoord(6));
}

fragment write_custom_transformed_texture_coordinate_0_from_6 {
    write_texcoord(0, transformed_texcoord(0, vertex_texcoord(6)));
}

fragment write_custom_texture_coordinate_0_from_7 {
    write_texcoord(0, vertex_texcoord(7));
}

fragment write_custom_transformed_texture_coordinate_0_from_7 {
    write_texcoord(0, transformed_texcoord(0, vertex_texcoord(7)));
}

fragment write_custom_texture_coordinate_1_from_0 {
    write_texcoord(1, vertex_texcoord(0));
}

fragment write_custom_transformed_texture_coordinate_1_from_0 {
    write_texcoord(1, transformed_texcoord(1, vertex_texcoord(0)));
}

fragment write_custom_texture_coordinate_1_from_2 {
    write_texcoord(1, vertex_texcoord(2));
}

fragment write_custom_transformed_texture_coordinate_1_from_2 {
    write_texcoord(1, transformed_texcoord(1, vertex_texcoord(2)));
}

fragment write_custom_texture_coordinate_1_from_3 {
    write_texcoord(1, vertex_texcoord(3));
}

fragment write_custom_transformed_texture_coordinate_1_from_3 {
    write_texcoord(1, transformed_texcoord(1, vertex_texcoord(3)));
}

fragment write_custom_texture_coordinate_1_from_4 {
    write_texcoord(1, vertex_texcoord(4));
}

fragment write_custom_transformed_texture_coordinate_1_from_4 {
    write_texcoord(1, transformed_texcoord(1, vertex_texcoord(4)));
}

fragment write_custom_texture_coordinate_1_from_5 {
    write_texcoord(1, vertex_texcoord(5));
}

fragment write_custom_transformed_texture_coordinate_1_from_5 {
    write_texcoord(1, transformed_texcoord(1, vertex_texcoord(5)));
}

fragment write_custom_texture_coordinate_1_from_6 {
    write_texcoord(1, vertex_texcoord(6));
}

fragment write_custom_transformed_texture_coordinate_1_from_6 {
    write_texcoord(1, transformed_texcoord(1, vertex_texcoord(6)));
}

fragment write_custom_texture_coordinate_1_from_7 {
    write_texcoord(1, vertex_texcoord(7));
}

fragment write_custom_transformed_texture_coordinate_1_from_7 {
    write_texcoord(1, transformed_texcoord(1, vertex_texcoord(7)));
}

fragment write_custom_texture_coordinate_2_from_0 {
    write_texcoord(2, vertex_texcoord(0));
}

fragment write_custom_transformed_texture_coordinate_2_from_0 {
    write_texcoord(2, transformed_texcoord(2, vertex_texcoord(0)));
}

fragment write_custom_texture_coordinate_2_from_1 {
    write_texcoord(2, vertex_texcoord(1));
}

fragment write_custom_transformed_texture_coordinate_2_from_1 {
    write_texcoord(2, transformed_texcoord(2, vertex_texcoord(1)));
}

fragment write_custom_texture_coordinate_2_from_3 {
    write_texcoord(2, vertex_texcoord(3));
}

fragment write_custom_transformed_texture_coordinate_2_from_3 {
    write_texcoord(2, transformed_texcoord(2, vertex_texcoord(3)));
}

fragment write_custom_texture_coordinate_2_from_4 {
    write_texcoord(2, vertex_texcoord(4));
}

fragment write_custom_transformed_texture_coordinate_2_from_4 {
    write_texcoord(2, transformed_texcoord(2, vertex_texcoord(4)));
}

fragment write_custom_texture_coordinate_2_from_5 {
    write_texcoord(2, vertex_texcoord(5));
}

fragment write_custom_transformed_texture_coordinate_2_from_5 {
    write_texcoord(2, transformed_texcoord(2, vertex_texcoord(5)));
}

fragment write_custom_texture_coordinate_2_from_6 {
    write_texcoord(2, vertex_texcoord(6));
}

fragment write_custom_transformed_texture_coordinate_2_from_6 {
    write_texcoord(2, transformed_texcoord(2, vertex_texcoord(6)));
}

fragment write_custom_texture_coordinate_2_from_7 {
    write_texcoord(2, vertex_texcoord(7));
}

fragment write_custom_transformed_texture_coordinate_2_from_7 {
    write_texcoord(2, transformed_texcoord(2, vertex_texcoord(7)));
}

fragment write_custom_texture_coordinate_3_from_0 {
    write_texcoord(3, vertex_texcoord(0));
}

fragment write_custom_transformed_texture_coordinate_3_from_0 {
    write_texcoord(3, transformed_texcoord(3, vertex_texcoord(0)));
}

fragment write_custom_texture_coordinate_3_from_1 {
    write_texcoord(3, vertex_texcoord(1));
}

fragment write_custom_transformed_texture_coordinate_3_from_1 {
    write_texcoord(3, transformed_texcoord(3, vertex_texcoord(1)));
}

fragment write_custom_texture_coordinate_3_from_2 {
    write_texcoord(3, vertex_texcoord(2));
}

fragment write_custom_transformed_texture_coordinate_3_from_2 {
    write_texcoord(3, transformed_texcoord(3, vertex_texcoord(2)));
}

fragment write_custom_texture_coordinate_3_from_4 {
    write_texcoord(3, vertex_texcoord(4));
}

fragment write_custom_transformed_texture_coordinate_3_from_4 {
    write_texcoord(3, transformed_texcoord(3, vertex_texcoord(4)));
}

fragment write_custom_texture_coordinate_3_from_5 {
    write_texcoord(3, vertex_texcoord(5));
}

fragment write_custom_transformed_texture_coordinate_3_from_5 {
    write_texcoord(3, transformed_texcoord(3, vertex_texcoord(5)));
}

fragment write_custom_texture_coordinate_3_from_6 {
    write_texcoord(3, vertex_texcoord(6));
}

fragment write_custom_transformed_texture_coordinate_3_from_6 {
    write_texcoord(3, transformed_texcoord(3, vertex_texcoord(6)));
}

fragment write_custom_texture_coordinate_3_from_7 {
    write_texcoord(3, vertex_texcoord(7));
}

fragment write_custom_transformed_texture_coordinate_3_from_7 {
    write_texcoord(3, transformed_texcoord(3, vertex_texcoord(7)));
}

fragment write_custom_texture_coordinate_4_from_0 {
    write_texcoord(4, vertex_texcoord(0));
}

fragment write_custom_transformed_texture_coordinate_4_from_0 {
    write_texcoord(4, transformed_texcoord(4, vertex_texcoord(0)));
}

fragment write_custom_texture_coordinate_4_from_1 {
    write_texcoord(4, vertex_texcoord(1));
}

fragment write_custom_transformed_texture_coordinate_4_from_1 {
    write_texcoord(4, transformed_texcoord(4, vertex_texcoord(1)));
}

fragment write_custom_texture_coordinate_4_from_2 {
    write_texcoord(4, vertex_texcoord(2));
}

fragment write_custom_transformed_texture_coordinate_4_from_2 {
    write_texcoord(4, transformed_texcoord(4, vertex_texcoord(2)));
}

fragment write_custom_texture_coordinate_4_from_3 {
    write_texcoord(4, vertex_texcoord(3));
}

fragment write_custom_transformed_texture_coordinate_4_from_3 {
    write_texcoord(4, transformed_texcoord(4, vertex_texcoord(3)));
}

fragment write_custom_texture_coordinate_4_from_5 {
    write_texcoord(4, vertex_texcoord(5));
}

fragment write_custom_transformed_texture_coordinate_4_from_5 {
    write_texcoord(4, transformed_texcoord(4, vertex_texcoord(5)));
}

fragment write_custom_texture_coordinate_4_from_6 {
    write_texcoord(4, vertex_texcoord(6));
}

fragment write_custom_transformed_texture_coordinate_4_from_6 {
    write_texcoord(4, transformed_texcoord(4, vertex_texcoord(6)));
}

fragment write_custom_texture_coordinate_4_from_7 {
    write_texcoord(4, vertex_texcoord(7));
}

fragment write_custom_transformed_texture_coordinate_4_from_7 {
    write_texcoord(4, transformed_texcoord(4, vertex_texcoord(7)));
}

fragment write_custom_texture_coordinate_5_from_0 {
    write_texcoord(5, vertex_texcoord(0));
}

fragment write_custom_transformed_texture_coordinate_5_from_0 {
    write_texcoord(5, transformed_texcoord(5, vertex_texcoord(0)));
}

fragment write_custom_texture_coordinate_5_from_1 {
    write_texcoord(5, vertex_texcoord(1));
}

fragment write_custom_transformed_texture_coordinate_5_from_1 {
    write_texcoord(5, transformed_texcoord(5, vertex_texcoord(1)));
}

fragment write_custom_texture_coordinate_5_from_2 {
    write_texcoord(5, vertex_texcoord(2));
}

fragment write_custom_transformed_texture_coordinate_5_from_2 {
    write_texcoord(5, transformed_texcoord(5, vertex_texcoord(2)));
}

fragment write_custom_texture_coordinate_5_from_3 {
    write_texcoord(5, vertex_texcoord(3));
}

fragment write_custom_transformed_texture_coordinate_5_from_3 {
    write_texcoord(5, transformed_texcoord(5, vertex_texcoord(3)));
}

fragment write_custom_texture_coordinate_5_from_4 {
    write_texcoord(5, vertex_texcoord(4));
}

fragment write_custom_transformed_texture_coordinate_5_from_4 {
    write_texcoord(5, transformed_texcoord(5, vertex_texcoord(4)));
}

fragment write_custom_texture_coordinate_5_from_6 {
    write_texcoord(5, vertex_texcoord(6));
}

fragment write_custom_transformed_texture_coordinate_5_from_6 {
    write_texcoord(5, transformed_texcoord(5, vertex_texcoord(6)));
}

fragment write_custom_texture_coordinate_5_from_7 {
    write_texcoord(5, vertex_texcoord(7));
}

fragment write_custom_transformed_texture_coordinate_5_from_7 {
    write_texcoord(5, transformed_texcoord(5, vertex_texcoord(7)));
}

fragment write_custom_texture_coordinate_6_from_0 {
    write_texcoord(6, vertex_texcoord(0));
}

fragment write_custom_transformed_texture_coordinate_6_from_0 {
    write_texcoord(6, transformed_texcoord(6, vertex_texcoord(0)));
}

fragment write_custom_texture_coordinate_6_from_1 {
    write_texcoord(6, vertex_texcoord(1));
}

fragment write_custom_transformed_texture_coordinate_6_from_1 {
    write_texcoord(6, transformed_texcoord(6, vertex_texcoord(1)));
}

fragment write_custom_texture_coordinate_6_from_2 {
    write_texcoord(6, vertex_texcoord(2));
}

fragment write_custom_transformed_texture_coordinate_6_from_2 {
    write_texcoord(6, transformed_texcoord(6, vertex_texcoord(2)));
}

fragment write_custom_texture_coordinate_6_from_3 {
    write_texcoord(6, vertex_texcoord(3));
}

fragment write_custom_transformed_texture_coordinate_6_from_3 {
    write_texcoord(6, transformed_texcoord(6, vertex_texcoord(3)));
}

fragment write_custom_texture_coordinate_6_from_4 {
    write_texcoord(6, vertex_texcoord(4));
}

fragment write_custom_transformed_texture_coordinate_6_from_4 {
    write_texcoord(6, transformed_texcoord(6, vertex_texcoord(4)));
}

fragment write_custom_texture_coordinate_6_from_5 {
    write_texcoord(6, vertex_texcoord(5));
}

fragment write_custom_transformed_texture_coordinate_6_from_5 {
    write_texcoord(6, transformed_texcoord(6, vertex_texcoord(5)));
}

fragment write_custom_texture_coordinate_6_from_7 {
    write_texcoord(6, vertex_texcoord(7));
}

fragment write_custom_transformed_texture_coordinate_6_from_7 {
    write_texcoord(6, transformed_texcoord(6, vertex_texcoord(7)));
}

fragment write_custom_texture_coordinate_7_from_0 {
    write_texcoord(7, vertex_texcoord(0));
}

fragment write_custom_transformed_texture_coordinate_7_from_0 {
    write_texcoord(7, transformed_texcoord(7, vertex_texcoord(0)));
}

fragment write_custom_texture_coordinate_7_from_1 {
    write_texcoord(7, vertex_texcoord(1));
}

fragment write_custom_transformed_texture_coordinate_7_from_1 {
    write_texcoord(7, transformed_texcoord(7, vertex_texcoord(1)));
}

fragment write_custom_texture_coordinate_7_from_2 {
    write_texcoord(7, vertex_texcoord(2));
}

fragment write_custom_transformed_texture_coordinate_7_from_2 {
    write_texcoord(7, transformed_texcoord(7, vertex_texcoord(2)));
}

fragment write_custom_texture_coordinate_7_from_3 {
    write_texcoord(7, vertex_texcoord(3));
}

fragment write_custom_transformed_texture_coordinate_7_from_3 {
    write_texcoord(7, transformed_texcoord(7, vertex_texcoord(3)));
}

fragment write_custom_texture_coordinate_7_from_4 {
    write_texcoord(7, vertex_texcoord(4));
}

fragment write_custom_transformed_texture_coordinate_7_from_4 {
    write_texcoord(7, transformed_texcoord(7, vertex_texcoord(4)));
}

fragment write_custom_texture_coordinate_7_from_5 {
    write_texcoord(7, vertex_texcoord(5));
}

fragment write_custom_transformed_texture_coordinate_7_from_5 {
    write_texcoord(7, transformed_texcoord(7, vertex_texcoord(5)));
}

fragment write_custom_texture_coordinate_7_from_6 {
    write_texcoord(7, vertex_texcoord(6));
}

fragment write_custom_transformed_texture_coordinate_7_from_6 {
    write_texcoord(7, transformed_texcoord(7, vertex_texcoord(6)));
}
