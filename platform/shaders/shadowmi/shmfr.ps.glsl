// Shadow-map render: the caster's depth from the light, for the map.
vec4 shade() {
    float d = clamp(oT7.z / max(oT7.w, 1e-6), 0.0, 1.0);
    float hi = floor(d * 255.0) / 255.0;
    return vec4(hi, (d - hi) * 255.0, 0.0, 1.0);
}
