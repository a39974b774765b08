// The headless backend of the Direct3D 9 layer: it records every call and
// every draw, keeps the pixels of Clear and StretchRect for the targets'
// memory (written there once something reads it), and injects the failures
// tests ask for. It never rasterises.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <unordered_map>

#include "../d3d9/front.h"
#include "../ffp/ffp.h"

namespace plat {
namespace {

// Serves as one process-wide recorder behind the front. enter answers a call with S_OK or an armed
// failure, the note_ methods count state changes, and draw copies the device's state and the
// decoded vertices into a ring of reused records. Clears and copies add pending fills to a
// surface, and its bytes are settled only when a copy needs real pixels. The free functions at the
// end are the tests' side: they read the counts and records of that same recorder, arm failures
// and move live devices through loss and reset. Counts by value exist only while the draw history
// is non-zero, so the history must be set before the calls to be examined.
const char* const call_names[] = {
    "AddRef",
    "Release",
    "GetDevice",
    "SetPriority",
    "GetPriority",
    "PreLoad",
    "GetType",
    "QueryInterface",
    "Direct3DCreate9",
    "D3D_GetAdapterCount",
    "D3D_GetAdapterIdentifier",
    "D3D_GetAdapterModeCount",
    "D3D_EnumAdapterModes",
    "D3D_GetAdapterDisplayMode",
    "D3D_CheckDeviceType",
    "D3D_CheckDeviceFormat",
    "D3D_CheckDeviceMultiSampleType",
    "D3D_CheckDepthStencilMatch",
    "D3D_GetDeviceCaps",
    "D3D_CreateDevice",
    "TestCooperativeLevel",
    "GetAvailableTextureMem",
    "GetDirect3D",
    "GetDeviceCaps",
    "GetDisplayMode",
    "GetCreationParameters",
    "SetCursorProperties",
    "SetCursorPosition",
    "ShowCursor",
    "Reset",
    "Present",
    "GetBackBuffer",
    "SetGammaRamp",
    "GetGammaRamp",
    "CreateTexture",
    "CreateCubeTexture",
    "CreateVertexBuffer",
    "CreateIndexBuffer",
    "CreateDepthStencilSurface",
    "CreateOffscreenPlainSurface",
    "StretchRect",
    "SetRenderTarget",
    "GetRenderTarget",
    "SetDepthStencilSurface",
    "GetDepthStencilSurface",
    "BeginScene",
    "EndScene",
    "Clear",
    "SetTransform",
    "GetTransform",
    "SetViewport",
    "GetViewport",
    "SetMaterial",
    "GetMaterial",
    "SetLight",
    "GetLight",
    "LightEnable",
    "GetLightEnable",
    "SetClipPlane",
    "GetClipPlane",
    "SetRenderState",
    "GetRenderState",
    "GetTexture",
    "SetTexture",
    "GetTextureStageState",
    "SetTextureStageState",
    "GetSamplerState",
    "SetSamplerState",
    "DrawPrimitive",
    "DrawIndexedPrimitive",
    "CreateVertexDeclaration",
    "SetVertexDeclaration",
    "GetVertexDeclaration",
    "SetFVF",
    "GetFVF",
    "CreateVertexShader",
    "SetVertexShader",
    "GetVertexShader",
    "SetVertexShaderConstantF",
    "GetVertexShaderConstantF",
    "SetVertexShaderConstantI",
    "GetVertexShaderConstantI",
    "SetVertexShaderConstantB",
    "GetVertexShaderConstantB",
    "SetStreamSource",
    "GetStreamSource",
    "SetIndices",
    "GetIndices",
    "CreatePixelShader",
    "SetPixelShader",
    "GetPixelShader",
    "SetPixelShaderConstantF",
    "GetPixelShaderConstantF",
    "SetPixelShaderConstantI",
    "GetPixelShaderConstantI",
    "SetPixelShaderConstantB",
    "GetPixelShaderConstantB",
    "Texture_SetLOD",
    "Texture_GetLOD",
    "Texture_GetLevelCount",
    "Texture_SetAutoGenFilterType",
    "Texture_GetAutoGenFilterType",
    "Texture_GenerateMipSubLevels",
    "Texture_GetLevelDesc",
    "Texture_GetSurfaceLevel",
    "Texture_LockRect",
    "Texture_UnlockRect",
    "Texture_AddDirtyRect",
    "CubeTexture_GetLevelDesc",
    "CubeTexture_GetCubeMapSurface",
    "CubeTexture_LockRect",
    "CubeTexture_UnlockRect",
    "CubeTexture_AddDirtyRect",
    "Surface_GetContainer",
    "Surface_GetDesc",
    "Surface_LockRect",
    "Surface_UnlockRect",
    "VertexBuffer_Lock",
    "VertexBuffer_Unlock",
    "VertexBuffer_GetDesc",
    "IndexBuffer_Lock",
    "IndexBuffer_Unlock",
    "IndexBuffer_GetDesc",
    "VertexDeclaration_GetDeclaration",
    "Shader_GetFunction",
};
// The table is indexed by the numeric value of D3DCall, so its order must follow the enum. This
// check catches a missing or extra name, but not two names that have changed places.
static_assert(sizeof call_names / sizeof call_names[0] == static_cast<std::size_t>(D3DCall::Count));

// One armed failure for one kind of call: the next skip calls pass, then count calls return
// result. A count of 0 means nothing is armed, whatever the other two fields hold.
struct Injection {
    HRESULT result = S_OK;
    unsigned skip = 0;
    unsigned count = 0;
};

// Packs a into bits 48 to 63, b into bits 32 to 47 and c into the low 32 bits. Keys stay distinct
// as long as a and b fit in 16 bits: key(7, 1, 2) is 0x0007000100000002. A value may use all 32
// bits of c.
std::uint64_t key(DWORD a, DWORD b, DWORD c = 0) {
    return (static_cast<std::uint64_t>(a) << 48) ^ (static_cast<std::uint64_t>(b) << 32) ^ c;
}

// Uses find rather than the index operator, so asking about something that was never counted gives
// 0 without adding an entry.
unsigned lookup(const std::unordered_map<std::uint64_t, unsigned>& map, std::uint64_t k) {
    auto it = map.find(k);
    return it == map.end() ? 0 : it->second;
}

// Holds the counters, the armed failures and the ring of draw records. The counters are split:
// states within the flat tables' bounds are counted in call_book, the rest and the counts by value
// in the three maps, and the readers must choose by the same bounds as the writers.
class HeadlessBackend final : public Backend {
public:
    // The front has counted the call already.
    HRESULT enter(D3DCall call) override {
        const auto index = static_cast<std::size_t>(call);
        Injection& injection = injections[index];
        // Skipped calls are used up before failures. With skip 2 and count 1 the first two calls
        // return S_OK, the third returns the result, and from the fourth on count is 0 and the
        // call succeeds again.
        if (injection.count == 0) return S_OK;
        if (injection.skip > 0) {
            --injection.skip;
            return S_OK;
        }
        --injection.count;
        return injection.result;
    }

    // The plain counts are the call book's flat tables (the front writes
    // them itself while no value is recorded); the counts by value only
    // while draws are recorded: a running program keeps no record, and every
    // new value (a colour of the passing day) would grow the map.
    void note_render_state(D3DRENDERSTATETYPE state, DWORD value) override {
        // The bound check keeps an unusual state number from writing past the flat table; such a
        // state is counted in the map under b = 0.
        if (DWORD(state) < kRenderStates)
            ++call_book.render_states[state];
        else
            ++render_states[key(state, 0)];
        // Here b = 1 marks a count by value, which keeps it apart from the total under b = 0 in
        // the same map. Setting state 7 to 0 therefore does not touch the total's key.
        if (history) ++render_states[key(state, 1, value)];
    }

    void note_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        if (stage < kStages && DWORD(type) < kStageTypes)
            ++call_book.stage_states[stage][type];
        else
            ++stage_states[key(stage, type)];
        // The type already takes up b, so the mark for a count by value is the top bit of the
        // stage's 16 bits. Stage 1, type 5, value 3 has the key 0x8001000500000003, while its
        // total outside the table would be under 0x0001000500000000.
        if (history) ++stage_states[key(stage | 0x8000u, type, value)];
    }

    void note_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        if (sampler < kSamplers && DWORD(type) < kSamplerTypes)
            ++call_book.sampler_states[sampler][type];
        else
            ++sampler_states[key(sampler, type)];
        // The same marking as for stage states; d3d_sampler_state_count with a value must build
        // its key with the same bit.
        if (history) ++sampler_states[key(sampler | 0x8000u, type, value)];
    }

    // Takes the total from wherever note_render_state put it, so both must test against
    // kRenderStates.
    unsigned render_state_count(DWORD state) const {
        return state < kRenderStates ? call_book.render_states[state] : lookup(render_states, key(state, 0));
    }
    unsigned stage_state_count(DWORD stage, DWORD type) const {
        return stage < kStages && type < kStageTypes ? call_book.stage_states[stage][type]
                                                     : lookup(stage_states, key(stage, type));
    }
    unsigned sampler_state_count(DWORD sampler, DWORD type) const {
        return sampler < kSamplers && type < kSamplerTypes ? call_book.sampler_states[sampler][type]
                                                           : lookup(sampler_states, key(sampler, type));
    }

    // Clears are kept with the surface and reach its bytes only when
    // something reads them: a frame that nobody reads costs no pixel work.
    void clear(DeviceImpl& device, const RECT* rects, UINT count, DWORD flags, D3DCOLOR color, float z,
               DWORD stencil) override {
        if (flags & D3DCLEAR_TARGET) {
            // The target is dereferenced without a test, so a clear with this flag needs a bound
            // render target. The same holds for the depth surface further down.
            SurfaceImpl& target = *device.render_target.get();
            float rgba[4];
            color_to_rgba(color, rgba);
            BYTE pixel[PendingFills::MAX_PIXEL_BYTES];
            // A keep mask has a 1 for each bit of the old pixel that survives the fill. All zeros
            // means that a colour clear replaces the whole pixel.
            const BYTE keep_none[PendingFills::MAX_PIXEL_BYTES] = {};
            if (target.bytes_per_pixel && encode_color(target.format, rgba, pixel))
                for (UINT i = 0; i < count; ++i) target.pending.add(target, rects[i], pixel, keep_none);
        }
        const bool depth = flags & D3DCLEAR_ZBUFFER, stencil_plane = flags & D3DCLEAR_STENCIL;
        if (depth || stencil_plane) {
            SurfaceImpl& surface = *device.depth_stencil.get();
            // A depth pixel's bits are either written or kept (the plane not
            // cleared, the X bits): encoding over all-zero and all-one pixels
            // tells which, so the encoding runs once per clear, not per pixel.
            BYTE zeros[PendingFills::MAX_PIXEL_BYTES] = {}, ones[PendingFills::MAX_PIXEL_BYTES],
                 keep[PendingFills::MAX_PIXEL_BYTES] = {};
            // Bits that the encoding writes come out equal in both buffers, and bits it leaves
            // alone stay 0 in one and 1 in the other. If only a one-byte stencil is written, that
            // byte's exclusive or is 0x00 and each untouched depth byte gives 0x00 ^ 0xFF = 0xFF,
            // which is the keep mask.
            std::memset(ones, 0xFF, sizeof ones);
            // The size is tested before the encoding so that a pixel never exceeds the local
            // buffers. If either encoding fails, the surface is left as it was.
            if (surface.bytes_per_pixel && surface.bytes_per_pixel <= sizeof zeros &&
                encode_depth(surface.format, z, stencil, depth, stencil_plane, zeros) &&
                encode_depth(surface.format, z, stencil, depth, stencil_plane, ones)) {
                for (UINT i = 0; i < surface.bytes_per_pixel; ++i) keep[i] = BYTE(zeros[i] ^ ones[i]);
                // zeros now holds the fill value, with 0 in the bits that are kept, so value and
                // mask do not overlap.
                for (UINT i = 0; i < count; ++i) surface.pending.add(surface, rects[i], zeros, keep);
            }
        }
    }

    void stretch_rect(SurfaceImpl& source, const RECT& s, SurfaceImpl& dest, const RECT& d,
                      D3DTEXTUREFILTERTYPE) override {
        // Either surface having depth-stencil usage is enough to take this path, which ignores
        // both rectangles.
        if ((source.usage | dest.usage) & D3DUSAGE_DEPTHSTENCIL) {
            // Whole surfaces of one format and size: the bytes and the
            // clears not yet in them.
            std::memcpy(dest.bytes.data(), source.bytes.data(), std::min(dest.bytes.size(), source.bytes.size()));
            // The bytes alone may be out of date, because a clear of the source can still be
            // waiting in its list. Assigning the list also drops the destination's own waiting
            // clears, which the copy has overwritten.
            dest.pending = source.pending;
            return;
        }
        // Tried before settling, since a copy that can stay a fill needs no pixel work on either
        // surface.
        if (copy_as_fill(source, s, dest, d)) return;
        // Both sides are needed: the source so that its bytes include the waiting clears, the
        // destination so that an older clear is not applied later on top of the copied pixels.
        source.settle();
        dest.settle();
        // Point sampling at pixel centres, whatever filter was asked for.
        const long long sw = s.right - s.left, sh = s.bottom - s.top;
        // The extents are 64-bit so that the products in the sampling formula do not overflow.
        const long long dw = d.right - d.left, dh = d.bottom - d.top;
        const bool same = source.format == dest.format;
        for (long long y = 0; y < dh; ++y) {
            // Centre y + 1/2 of the destination is scaled to the source and rounded down, with
            // both sides doubled to stay in integers. Shrinking 4 rows to 2 reads rows 1 and 3;
            // stretching 2 rows to 4 reads 0, 0, 1, 1. The largest y gives a result below sh, so
            // the read stays inside the source rectangle.
            const UINT sy = static_cast<UINT>(s.top + (2 * y + 1) * sh / (2 * dh));
            for (long long x = 0; x < dw; ++x) {
                const UINT sx = static_cast<UINT>(s.left + (2 * x + 1) * sw / (2 * dw));
                BYTE* out = dest.pixel(static_cast<UINT>(d.left + x), static_cast<UINT>(d.top + y));
                const BYTE* in = source.pixel(sx, sy);
                if (same) {
                    // Equal formats are copied byte for byte, which keeps the pixel exact; a trip
                    // through floats is made only to convert.
                    std::memcpy(out, in, dest.bytes_per_pixel);
                } else {
                    float rgba[4];
                    decode_color(source.format, in, rgba);
                    encode_color(dest.format, rgba, out);
                }
            }
        }
    }

    void draw(DeviceImpl& device, const DrawCall& call) override {
        // Numbers start at 0 and advance even when nothing is recorded, so d3d_draw_count stays
        // right with the history off.
        const unsigned number = draw_total++;
        if (history == 0) return;
        DrawRecord* r = nullptr;
        if (kept < history) {
            // The ring can be wrapped and yet not full when the history was raised after it had
            // filled. With slots holding draws 4, 1, 2, 3 and oldest = 1, the rotation gives 1, 2,
            // 3, 4, so that the new record can go in slot 4 and order is kept.
            if (oldest != 0) {
                std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(oldest),
                            ring.begin() + static_cast<std::ptrdiff_t>(kept));
                oldest = 0;
            }
            // Slots past kept may remain from a shortened history or a reset log; a new record is
            // allocated only when there are none.
            if (kept == ring.size()) ring.push_back(std::make_unique<DrawRecord>());
            r = ring[kept++].get();
        } else {
            // A full log overwrites its oldest record, whose lists keep their
            // room: a steady stream of draws allocates nothing.
            r = ring[oldest].get();
            // The slot just taken becomes the newest and its neighbour the oldest. kept cannot be
            // 0 here, because history is non-zero and kept has reached it.
            oldest = (oldest + 1) % kept;
        }
        fill_record(*r, number, device, call);
    }

    // Record i of the kept ones, oldest first.
    const DrawRecord& kept_record(std::size_t i) const { return *ring[(oldest + i) % kept]; }

    // Drops the oldest records but keeps their slots for reuse. With draws 3, 4, 0, 1, 2 in the
    // slots, oldest = 2 and count = 3, the first rotation gives 0, 1, 2, 3, 4 and the second 2, 3,
    // 4, 0, 1; the last two slots then lie beyond kept.
    void keep_at_most(std::size_t count) {
        if (kept <= count) return;
        // Oldest first from slot 0, then the ones to drop move behind the rest.
        std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(oldest),
                    ring.begin() + static_cast<std::ptrdiff_t>(kept));
        std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(kept - count),
                    ring.begin() + static_cast<std::ptrdiff_t>(kept));
        oldest = 0;
        kept = count;
    }

    void present(DeviceImpl&) override {}
    // Memory is the only copy here.
    void surface_read(SurfaceImpl&) override {}
    void surface_written(SurfaceImpl&) override {}
    void buffer_written(ResourceCore&) override {}

    // Clears both halves of the counters and restarts the draw numbers. The records must go at the
    // same time, or an old one could share its number with a new draw. Armed failures and the
    // history length stay.
    void reset_log() {
        std::fill(std::begin(call_book.calls), std::end(call_book.calls), 0u);
        render_states.clear();
        stage_states.clear();
        sampler_states.clear();
        std::memset(call_book.render_states, 0, sizeof call_book.render_states);
        std::memset(call_book.stage_states, 0, sizeof call_book.stage_states);
        std::memset(call_book.sampler_states, 0, sizeof call_book.sampler_states);
        kept = 0;
        oldest = 0;
        draw_total = 0;
    }

    Injection injections[static_cast<std::size_t>(D3DCall::Count)];
    static constexpr DWORD kRenderStates = CallBook::kRenderStates, kStages = CallBook::kStages,
                           kStageTypes = CallBook::kStageTypes, kSamplers = CallBook::kSamplers,
                           kSamplerTypes = CallBook::kSamplerTypes;
    std::unordered_map<std::uint64_t, unsigned> render_states;
    std::unordered_map<std::uint64_t, unsigned> stage_states;
    std::unordered_map<std::uint64_t, unsigned> sampler_states;
    // The last `history` draws: slots 0..kept-1 of the ring, oldest at
    // `oldest`. Slots are reused, never freed, so a record's vectors keep
    // their capacity.
    std::vector<std::unique_ptr<DrawRecord>> ring;
    std::size_t oldest = 0;
    std::size_t kept = 0;
    unsigned draw_total = 0;
    // 0 turns recording off. d3d_set_draw_history changes it together with call_book.by_value, and
    // the two must agree.
    unsigned history = 256;

private:
    // A copy out of one cleared value is a clear of the destination: true
    // when the copy was kept as one.
    static bool copy_as_fill(SurfaceImpl& source, const RECT& s, SurfaceImpl& dest, const RECT& d) {
        constexpr UINT n = PendingFills::MAX_PIXEL_BYTES;
        BYTE value[n] = {}, converted[n] = {};
        const BYTE keep_none[n] = {};
        // Fails when the source rectangle does not hold one waiting value throughout, and the
        // caller then copies pixels. Scaling does not matter here, since each sample would read
        // the same value.
        if (source.bytes_per_pixel > n || !source.pending.uniform_over(s, source.bytes_per_pixel, value)) return false;
        if (source.format == dest.format) {
            std::memcpy(converted, value, n);
        } else {
            float rgba[4];
            // An unsupported conversion also returns false, before the destination has been
            // touched.
            if (!decode_color(source.format, value, rgba) || !encode_color(dest.format, rgba, converted)) return false;
        }
        dest.pending.add(dest, d, converted, keep_none);
        return true;
    }

    static void fill_record(DrawRecord& r, unsigned number, DeviceImpl& device, const DrawCall& call) {
        r.number = number;
        r.indexed = call.indexed;
        r.type = call.type;
        r.primitive_count = call.primitive_count;
        r.start_vertex = call.start_vertex;
        r.base_vertex = call.base_vertex;
        r.min_index = call.min_index;
        r.vertex_count = call.vertex_count;
        r.start_index = call.start_index;

        SurfaceImpl* target = device.render_target.get();
        r.render_target = target;
        r.render_target_serial = target ? target->serial() : 0;
        r.target_width = target ? target->width : 0;
        r.target_height = target ? target->height : 0;
        r.target_format = target ? target->format : D3DFMT_UNKNOWN;
        r.depth_stencil = device.depth_stencil.get();
        r.viewport = device.viewport;

        std::memcpy(r.render_states, device.render_states, sizeof r.render_states);
        std::memcpy(r.stage_states, device.stage_states, sizeof r.stage_states);
        std::memcpy(r.sampler_states, device.sampler_states, sizeof r.sampler_states);
        // Each sampler's entry is written, bound or not, because a reused record still holds the
        // textures of an earlier draw.
        for (UINT i = 0; i < SAMPLER_COUNT; ++i) {
            DrawTexture& t = r.textures[i];
            t.texture = device.texture_interfaces[i];
            ResourceCore* core = device.textures[i].get();
            t.serial = core ? core->serial() : 0;
            std::memcpy(t.label, core ? core->label : "", core ? sizeof t.label : 1);
        }
        static_assert(sizeof r.world / sizeof r.world[0] == ffp::MAX_INDEXED_WORLDS);
        // Must come before the copy of the world matrices, so that the record takes them as they
        // stand after this call.
        device.settle_palette();
        std::memcpy(r.world, device.world, sizeof r.world);
        r.view = device.view;
        r.projection = device.projection;
        std::memcpy(r.texture_transforms, device.texture_transforms, sizeof r.texture_transforms);
        r.material = device.material;
        // Only enabled lights are kept, each with its own index: with lights 0 and 3 on, the list
        // has two entries numbered 0 and 3.
        r.lights.clear();
        for (DWORD i = 0; i < device.lights.size(); ++i)
            if (device.lights[i].enabled) r.lights.push_back({i, device.lights[i].light});
        std::memcpy(r.clip_planes, device.clip_planes, sizeof r.clip_planes);

        // A bound declaration takes precedence, so the record shows 0 here rather than an FVF code
        // that the draw did not use.
        r.fvf = device.declaration ? 0 : device.fvf;
        r.declaration = device.declaration.get();
        r.vertex_shader = device.vertex_shader.get();
        r.pixel_shader = device.pixel_shader.get();
        r.layout = *call.layout;
        r.stride = call.stride;

        // The front end has checked that every vertex read lies inside the stream.
        auto decode = [&](unsigned long long vertex) {
            DecodedVertex v;
            // With a stride of 32, vertex 10 starts at byte 320 and the decoder is given the bytes
            // from there to the end of the stream. The subtraction is unsigned and relies on the
            // offset lying inside the stream.
            const std::size_t at = static_cast<std::size_t>(vertex * call.stride);
            decode_vertex(*call.layout, call.stream + at, static_cast<UINT>(call.stream_bytes - at), &v);
            r.vertices.push_back(v);
        };
        r.vertices.clear();
        r.indices.clear();
        // Vertices are read in sequence from start_vertex, and the index list stays empty.
        if (!call.indexed) {
            for (UINT k = 0; k < call.vertices_read; ++k)
                decode(static_cast<unsigned long long>(call.start_vertex) + k);
            return;
        }
        // The indices come over as one block; 16-bit ones are widened.
        r.indices.resize(call.index_count);
        if (call.index_size == sizeof(UINT)) {
            std::memcpy(r.indices.data(), call.index_data, std::size_t(call.index_count) * sizeof(UINT));
        } else {
            for (UINT i = 0; i < call.index_count; ++i) {
                std::uint16_t index;
                // Copied through memcpy, so the index data need not be aligned for 16-bit reads.
                std::memcpy(&index, call.index_data + std::size_t(i) * sizeof index, sizeof index);
                r.indices[i] = index;
            }
        }
        // One vertex is decoded per index, repeats included, so vertices[i] belongs to indices[i].
        // The recorded indices do not include base_vertex, which may be negative: the sum is made
        // in signed 64 bits, so base -4 with index 10 reads vertex 6.
        for (UINT index : r.indices)
            decode(static_cast<unsigned long long>(static_cast<long long>(call.base_vertex) + index));
    }
};

// Created on first use and never destroyed, so it can still be reached while other static objects
// are being torn down.
HeadlessBackend& headless() {
    static auto* b = new HeadlessBackend;
    return *b;
}

DeviceImpl* newest_device() { return live_devices().empty() ? nullptr : live_devices().back(); }

}  // namespace

// Null until headless_d3d_backend or install_d3d_backend sets it.
Backend* active_backend = nullptr;
CallBook call_book;

// Becomes the active backend only if there is none yet; one that was installed earlier stays in
// place.
Backend& headless_d3d_backend() {
    Backend& recorder = headless();
    if (!active_backend) active_backend = &recorder;
    return recorder;
}
// Passing null returns to the headless recorder.
void install_d3d_backend(Backend* b) { active_backend = b ? b : &headless(); }

const char* d3d_call_name(D3DCall call) {
    const auto index = static_cast<std::size_t>(call);
    return index < static_cast<std::size_t>(D3DCall::Count) ? call_names[index] : "?";
}

unsigned d3d_call_count(D3DCall call) {
    const auto index = static_cast<std::size_t>(call);
    return index < static_cast<std::size_t>(D3DCall::Count) ? call_book.calls[index] : 0;
}

unsigned d3d_render_state_count(D3DRENDERSTATETYPE state) { return headless().render_state_count(state); }
// Finds only what was counted while the history was non-zero, so 0 can also mean that values were
// not being recorded.
unsigned d3d_render_state_count(D3DRENDERSTATETYPE state, DWORD value) {
    return lookup(headless().render_states, key(state, 1, value));
}
unsigned d3d_stage_state_count(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    return headless().stage_state_count(stage, type);
}
unsigned d3d_stage_state_count(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    return lookup(headless().stage_states, key(stage | 0x8000u, type, value));
}
unsigned d3d_sampler_state_count(DWORD sampler, D3DSAMPLERSTATETYPE type) {
    return headless().sampler_state_count(sampler, type);
}
unsigned d3d_sampler_state_count(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    return lookup(headless().sampler_states, key(sampler | 0x8000u, type, value));
}

void d3d_reset_log() { headless().reset_log(); }

unsigned d3d_draw_count() { return headless().draw_total; }

// Returns null for a draw that was never recorded or has been overwritten. The pointer refers to a
// reused slot: it stays usable, but later draws can replace what it shows.
const DrawRecord* d3d_draw(unsigned number) {
    const HeadlessBackend& b = headless();
    for (std::size_t i = 0; i < b.kept; ++i)
        if (b.kept_record(i).number == number) return &b.kept_record(i);
    return nullptr;
}

const DrawRecord* d3d_last_draw() {
    const HeadlessBackend& b = headless();
    return b.kept == 0 ? nullptr : &b.kept_record(b.kept - 1);
}

// Shortening the history drops the oldest records at once; 0 drops them all and stops the counts
// by value. Raising it leaves the ring as it is, and draw straightens it when the next record is
// added.
void d3d_set_draw_history(unsigned records) {
    HeadlessBackend& b = headless();
    b.history = records;
    call_book.by_value = records != 0;
    b.keep_at_most(records);
}

// Replaces whatever was armed for this call, and a count of 0 disarms it. Calls outside the enum
// are ignored. The shared flag is only ever raised here; d3d_reset_hooks lowers it.
void d3d_inject_failure(D3DCall call, HRESULT result, unsigned skip, unsigned count) {
    const auto index = static_cast<std::size_t>(call);
    if (index >= static_cast<std::size_t>(D3DCall::Count)) return;
    headless().injections[index] = {result, skip, count};
    if (count > 0) call_book.failures_armed = true;
}

void d3d_lose_device() {
    for (DeviceImpl* device : live_devices()) device->status = DeviceStatus::Lost;
}

// The second step after d3d_lose_device. Only lost devices move on, so a device in another state
// is not affected.
void d3d_allow_reset() {
    for (DeviceImpl* device : live_devices())
        if (device->status == DeviceStatus::Lost) device->status = DeviceStatus::NotReset;
}

// Restores the adapter hooks, the failures and the default history of 256. Counts and the newest
// 256 records survive; d3d_reset_log is what clears those.
void d3d_reset_hooks() {
    reset_adapter_hooks();
    for (Injection& injection : headless().injections) injection = Injection{};
    call_book.failures_armed = false;
    d3d_set_draw_history(256);
}

// Reads the most recently listed live device. With no device or a null out it returns false and
// writes nothing.
bool d3d_cursor_state(CursorState* out) {
    DeviceImpl* device = newest_device();
    if (!device || !out) return false;
    *out = device->cursor;
    return true;
}

bool d3d_gamma_ramp(D3DGAMMARAMP* out) {
    DeviceImpl* device = newest_device();
    if (!device || !out) return false;
    *out = device->gamma;
    return true;
}

}  // namespace plat
