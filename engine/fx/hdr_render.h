#pragma once
// The HDR pipeline's frame (engine/device/hdr_pipeline.h holds its state):
// the view drawn into the float scene target, the bloom passes, the
// luminance passes and tone mapping onto the frame's target, each pass one
// quad through the pipeline's own canvas, whose draws carry the HDR pass
// flag so that they take the pass's pixel shader.
class View;

// Draws the view through the passes into the current render target. The
// pipeline's bloom switch and tone-mapping values must be set first.
void hdr_render(View* view, bool after_step);
// What the views' draw step does with the configuration's HDR switch on:
// the configured exposure, threshold and scalar (and fresh blur weights)
// and bloom switch into the pipeline, then `hdr_render`.
void hdr_render_configured(View* view);
