#pragma once
// Tells the shader sets which view is being drawn: the vertex-shader set's
// constant loads read the view's scene lights (shadow matrices, the sun for
// dot3 meshes) and the pixel-shader pool binds their shadow maps, both
// through the device layer's ShaderViewSource, given here.
class View;

// Points the set at `view`; null points it at none. Nothing without a set.
void bind_view_to_vertex_shaders(View* view);
// Makes `view` (or none) the pixel-shader pool's view drawing with shadows,
// whose lights' maps the receivers sample. Nothing without a pool.
void bind_view_to_pixel_shaders(View* view);
