// CLIP_P: a user clip plane for devices without clip planes: the signed
// distance in set 7, for the pixel program to discard what is behind.
uniform vec4 clip_plane;

fragment clip_plane_fragment {
    oT7 = vec4(dot(o_position, clip_plane));
}
