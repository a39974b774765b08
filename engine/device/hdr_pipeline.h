#pragma once
// HDR post-processing: the scene is drawn into a floating-point target, its
// bright parts are extracted and blurred into a bloom, the frame's average
// luminance is measured in steps of 3 and adapted over time, and tone
// mapping writes the result to the back buffer. This is the pipeline's
// state: the support test, the defaults, the chain of render targets, the
// blur weights and the sampling offsets that the pixel-shader pool feeds to
// each pass's shader (its constants by pass number). The passes themselves
// draw through a 2D canvas, above this layer (engine/fx/hdr_render.h).
#include "engine/base/types.h"
#include "platform/d3d9.h"
#include "platform/d3dx9math.h"

class Canvas2D;
class TextureRenderTarget;

// The passes, by the number the pixel-shader pool reads (6 is not used).
enum HdrPass : i32 {
    HDR_PASS_IDLE = 0,
    HDR_PASS_SCENE = 1,
    HDR_PASS_BRIGHT = 2,
    HDR_PASS_BRIGHT_DOWNSAMPLE = 3,
    HDR_PASS_HBLUR = 4,
    HDR_PASS_VBLUR = 5,
    HDR_PASS_LUM_DOWNSAMPLE = 7,
    HDR_PASS_LUM_ITERATE = 8,
    HDR_PASS_LUM_ADAPT = 9,
    HDR_PASS_TONE_MAP = 10,
};

enum HdrState : i32 { HDR_RELEASED = 0, HDR_DEFAULTS_SET = 1, HDR_READY = 2 };

class HdrPipeline {
public:
    static constexpr i32 kPasses = 11;
    static constexpr i32 kTaps = 9;
    static constexpr i32 kQuads = 10;
    static constexpr i32 kLuminanceTargets = 6;

    ~HdrPipeline() { release(); }

    // Decides the three formats; false when the adapter cannot do HDR.
    bool check_support(IDirect3D9* d3d, u32 adapter, D3DDEVTYPE device_type, u32 ps_version, D3DFORMAT adapter_format);
    // The first call sets the defaults; every call marks the resources due.
    void set_defaults();
    void release();
    // Sends the pipeline back to its defaults when the back buffer no
    // longer has the targets' size.
    void check_size(u32 back_buffer_width, u32 back_buffer_height);
    // Makes the targets for a back buffer of `width` x `height`, computes
    // weights and offsets and clears the targets; state becomes ready.
    void create_resources(u32 width, u32 height);
    void clear_targets();
    void compute_blur_weights();

    // The offsets of the current luminance step's source (pass 8).
    const D3DXVECTOR4* luminance_step_offsets() const { return luminance_offsets[luminance_step]; }
    // The elapsed time constant of the adaptation pass.
    static float elapsed_seconds(u32 tick_ms);

    i32 current_pass = HDR_PASS_IDLE;
    i32 shader_index[kPasses] = {};
    u8 pass_enabled[kPasses] = {};
    i32 state = HDR_RELEASED;
    u8 adaptation = 0;
    u8 bloom = 0;
    float exposure = 0.0f;
    float bright_pass_threshold = 0.0f;
    float gaussian_scalar = 0.0f;
    float h_weights[kTaps] = {};
    float h_offsets[kTaps] = {};
    float v_weights[kTaps] = {};
    float v_offsets[kTaps] = {};
    i32 display_mode = 0;
    // The passes' canvas (engine/fx/hdr_render.cpp makes it), freed by
    // `release` through the function its maker left.
    Canvas2D* canvas = nullptr;
    void (*free_canvas)(Canvas2D*& canvas) = nullptr;
    D3DFORMAT scene_format = D3DFMT_UNKNOWN;
    D3DFORMAT filterable_format = D3DFMT_UNKNOWN;
    TextureRenderTarget* scene = nullptr;
    TextureRenderTarget* bright_pass = nullptr;
    TextureRenderTarget* downsample = nullptr;
    TextureRenderTarget* hblur = nullptr;
    TextureRenderTarget* vblur = nullptr;
    D3DXVECTOR4 scene_offsets[4];
    D3DXVECTOR4 bright_offsets[16];
    D3DFORMAT luminance_format = D3DFMT_UNKNOWN;
    TextureRenderTarget* luminance[kLuminanceTargets] = {};
    TextureRenderTarget* adapted_current = nullptr;
    TextureRenderTarget* adapted_previous = nullptr;
    TextureRenderTarget* fixed_luminance = nullptr;
    i32 luminance_step = 0;
    D3DXVECTOR4 luminance_offsets[kLuminanceTargets][kTaps];
    u32 width = 0;
    u32 height = 0;

private:
    TextureRenderTarget* make_target(u32 w, u32 h, D3DFORMAT format);
    void compute_offsets();
    void release_targets();
};

extern HdrPipeline hdr_pipeline;

// The normal density of `mean` and `deviation` at x.
float normal_density(float x, float mean, float deviation);
// The normal density of mean 0 and deviation 0.8 the blurs are weighted by.
float hdr_blur_density(float x);
