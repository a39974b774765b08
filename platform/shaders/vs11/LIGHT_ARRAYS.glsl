// LIGHT_ARRAYS: the light arrays of shader model 1 (one light of each kind),
// included by LIGHT.
const int POINT_LIGHT_SLOTS = 1;
const int DIRECTIONAL_LIGHT_SLOTS = 1;
const int SPOT_LIGHT_SLOTS = 1;
uniform vec4 point_light_position[1];
uniform vec4 point_light_attenuation[1];
uniform vec4 point_light_ambient[1];
uniform vec4 point_light_diffuse[1];
uniform vec4 point_light_specular[1];
uniform vec4 directional_light_direction[1];
uniform vec4 directional_light_ambient[1];
uniform vec4 directional_light_diffuse[1];
uniform vec4 directional_light_specular[1];
uniform vec4 spot_light_position[1];
uniform vec4 spot_light_direction[1];
uniform vec4 spot_light_attenuation[1];
uniform vec4 spot_light_ambient[1];
uniform vec4 spot_light_diffuse[1];
uniform vec4 spot_light_specular[1];
uniform vec4 spot_light_falloff[1];
