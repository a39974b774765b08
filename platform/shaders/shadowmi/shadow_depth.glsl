// How a map of this folder holds depth: an 8-bit colour target, the depth as
// a 16-bit fraction, high byte in red and low byte in green. The shadow
// programs of shadow/ take these two functions.
vec4 encode_depth(float d) {
    float hi = floor(d * 255.0) / 255.0;
    return vec4(hi, (d - hi) * 255.0, 0.0, 1.0);
}
float decode_depth(vec4 texel) { return texel.r + texel.g / 255.0; }
