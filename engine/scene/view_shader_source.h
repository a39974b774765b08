#pragma once
// Tells the vertex-shader set which view is being drawn: its constant loads
// read the view's scene lights (shadow matrices, the sun for dot3 meshes)
// through the device layer's ShaderViewSource, given here.
class View;

// Points the set at `view`; null points it at none. Nothing without a set.
void bind_view_to_vertex_shaders(View* view);
