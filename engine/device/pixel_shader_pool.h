#pragma once
// The device's pixel-shader pool: every draw asks it for the shader that fits
// the draw's vertex kind, stage mode and effect flags. The choice is a shader
// group (from the request and the configuration's switches) and a file under
// SHADER\, loaded on first use and kept until the next `release_all`. The
// HDR passes address their constants by name through small tables of their
// own; the other groups go through the shader's D3DX constant table.
#include "engine/base/types.h"
#include "engine/device/pixel_shader_select.h"
#include "engine/device/vertex_shader_set.h"
#include "platform/d3d9.h"
#include "platform/d3dx9shader.h"

// A table of named constants of one post-processing pass.
struct PixelShaderConstantTable {
    static constexpr i32 kNameChars = 32;
    struct Record {
        char name[kNameChars + 1];
        D3DXHANDLE handle;
    };

    virtual ~PixelShaderConstantTable();
    void allocate(i32 n);
    void free();
    virtual void define_constants() {}
    Record* get(i32 i) const { return i < 0 || i >= n ? nullptr : &names[i]; }
    Record* find(const char* name) const;
    // Copies at most 32 characters of `name` into record i.
    void set_name(i32 i, const char* name);
    // Stores the handle of every non-sampler constant of `constants` in the
    // record of its name; constants the pass does not name are skipped.
    void bind(ID3DXConstantTable* constants);

    ID3DXConstantTable* constant_table = nullptr;
    Record* names = nullptr;
    i32 n = 0;
};

// The named-constant table of HDR pass `pass`, or null for a pass without
// one; owned by the caller (delete through the virtual destructor).
PixelShaderConstantTable* make_hdr_constant_table(i32 pass);

// The object glow's blur taps, one copy for all views; the blur shaders of
// stage modes 58 and 59 take them.
struct GlowBlurWeights {
    static constexpr i32 kTaps = 9;
    float h_weights[kTaps] = {};
    float h_offsets[kTaps] = {};
    float v_weights[kTaps] = {};
    float v_offsets[kTaps] = {};
};

struct PixelShaderEntry {
    i32 stage_mode = 0;
    i32 group = 0;
    i32 index = 0;
    IDirect3DPixelShader9* shader = nullptr;
    ID3DXConstantTable* constant_table = nullptr;   // without an own table
    PixelShaderConstantTable* own_table = nullptr;  // HDR passes

    // Binds the entry to its own named-constant table (D3DX table from the
    // bytecode, defaults set, handles looked up by name).
    void bind(const DWORD* code, UINT bytes, PixelShaderConstantTable* table);
    void release_own_table();
};

class PixelShaderPool {
public:
    ~PixelShaderPool() { release_all(); }

    // The shader for a draw, loaded on first use; null draws without one.
    PixelShaderEntry* get_shader(u8 vertex_kind, i32 blend_mode, i32 stage_mode, i32 effect_flags);
    // Sets the entry's constants for the coming draws (tint: flag 0x80).
    void set_constants(PixelShaderEntry* entry, bool tint);
    void release_all();
    // What the selection reads, gathered from the device layer and the
    // configuration.
    PixelShaderSettings settings() const;

    PixelShaderEntry** entries = nullptr;
    i32 capacity = 0;
    i32 zero_word = 0;
    i32 count = 0;
    // The view drawing with shadows, set by its pass: its lights' maps are
    // what the receivers sample.
    ShaderViewSource* shadow_view = nullptr;
    bool shadow_view_full_folder = false;
    // The object glow's weights, set by the glow when it computes them.
    const GlowBlurWeights* glow_weights = nullptr;

private:
    void set_hdr_constants(PixelShaderEntry* entry);
    D3DXVECTOR4 main_light_diffuse() const;
    void bind_receiver_maps(u32 stage_mode);
    void bind_projected_map();
    PixelShaderEntry* find(const PixelShaderChoice& choice, i32 hdr_pass) const;
    PixelShaderEntry* create(const PixelShaderChoice& choice, i32 hdr_pass);
    void append(PixelShaderEntry* entry);
    // Files the device refused (cut or damaged): said once, then drawn
    // without, and not read again each time a draw asks for them.
    bool was_refused(const char* file) const;
    void remember_refused(const char* file);

    static constexpr i32 kRefusedKept = 8;
    char refused[kRefusedKept][kPixelShaderNameSize] = {};
    i32 refused_count = 0;
};
