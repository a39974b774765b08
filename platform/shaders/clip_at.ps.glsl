// Ordinary texturing for draws whose user clip planes the pixel stage takes
// over: the base texture lit by the vertex colour, times the tint (white
// when the draw is not tinted).
uniform vec4 tintColor;
layout(binding = 0) uniform sampler2D stage0;

vec4 shade() { return texture(stage0, oT0.xy) * oD0 * tintColor; }
