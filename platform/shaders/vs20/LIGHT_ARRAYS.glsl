// LIGHT_ARRAYS: the light arrays of shader model 2 (eight point, four
// directional, two spot lights), included by LIGHT.
const int POINT_LIGHT_SLOTS = 8;
const int DIRECTIONAL_LIGHT_SLOTS = 4;
const int SPOT_LIGHT_SLOTS = 2;
uniform vec4 point_light_position[8];
uniform vec4 point_light_attenuation[8];
uniform vec4 point_light_ambient[8];
uniform vec4 point_light_diffuse[8];
uniform vec4 point_light_specular[8];
uniform vec4 directional_light_direction[4];
uniform vec4 directional_light_ambient[4];
uniform vec4 directional_light_diffuse[4];
uniform vec4 directional_light_specular[4];
uniform vec4 spot_light_position[2];
uniform vec4 spot_light_direction[2];
uniform vec4 spot_light_attenuation[2];
uniform vec4 spot_light_ambient[2];
uniform vec4 spot_light_diffuse[2];
uniform vec4 spot_light_specular[2];
uniform vec4 spot_light_falloff[2];
