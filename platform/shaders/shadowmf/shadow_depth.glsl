// How a map of this folder holds depth: G16R16, depth in red and its square
// in green. The shadow programs of shadow/ take these two functions.
vec4 encode_depth(float d) { return vec4(d, d * d, 0.0, 1.0); }
float decode_depth(vec4 texel) { return texel.r; }
