#pragma once
// The shared front end of the Direct3D 9 layer: reference counting, the
// objects and the device state, and the narrow interface of the backends.
//
// Reference counts: every object has the external count that AddRef and
// Release report, and an internal count for the device's own bindings
// (SetTexture, SetStreamSource, SetRenderTarget, ...), which take no
// external reference but must not leave the device pointing at freed memory.
// An object is destroyed when both reach zero. Resources keep their device
// alive internally; a device whose external count reaches zero drops its
// bindings so that the resources and then the device can go.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "deferred_pixels.h"
#include "formats.h"
#include "platform/d3d9.h"
#include "platform/d3d9_headless.h"
#include "platform/shader_program.h"

namespace plat {

// Memory of surfaces and buffers: it starts zeroed without being written,
// so a large target or texture level that is never read is never touched.
// Large blocks are mapped from the system as fresh zero pages of their own:
// the C library keeps freed memory in the process (see gl/heap_policy.cpp)
// and clears a reused block whole, which cost a headless start more than
// anything it drew. From 64 KB: a font's page or a panel's picture of that
// size that is only measured, never drawn (as in a headless run), then holds
// no memory at all, where a block reused from the C library's heap was
// cleared whole. Only growth without a value (resize) takes this path;
// assign and copies write as usual.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    static constexpr std::size_t kFreshPages = 64 * 1024;  // bytes from which blocks are mapped
    T* allocate(std::size_t n) {
        if (n * sizeof(T) >= kFreshPages) {
            void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) >= kFreshPages)
            ::munmap(p, n * sizeof(T));
        else
            std::free(p);
    }
    // Value-initialising is a no-op: calloc's memory is zero already.
    template <class U>
    void construct(U*) {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    bool operator==(const ZeroedAllocator&) const { return true; }
};
using ByteBuffer = std::vector<BYTE, ZeroedAllocator<BYTE>>;

class DeviceImpl;
class Direct3DImpl;
class SurfaceImpl;
class TextureImpl;
class CubeTextureImpl;
class ResourceCore;
struct DrawCall;

// ---------------------------------------------------------------------------
// Backends

class Backend {
public:
    virtual ~Backend() = default;
    // Returns an injected failure, or S_OK. The front counts every call in
    // the call book itself and asks this only while a failure is armed.
    virtual HRESULT enter(D3DCall call) = 0;
    // The full bookkeeping of one state call (its count, and its count by
    // value while draws are recorded). The front counts the common states
    // itself and asks these only for the rest (see note_render_state below).
    virtual void note_render_state(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual void note_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual void note_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    // Rectangles are already inside the viewport and the targets; the
    // flags name only planes that exist.
    virtual void clear(DeviceImpl& device, const RECT* rects, UINT count, DWORD flags, D3DCOLOR color, float z,
                       DWORD stencil) = 0;
    // Rectangles are validated; formats may differ.
    virtual void stretch_rect(SurfaceImpl& source, const RECT& source_rect, SurfaceImpl& dest, const RECT& dest_rect,
                              D3DTEXTUREFILTERTYPE filter) = 0;
    virtual void draw(DeviceImpl& device, const DrawCall& call) = 0;
    virtual void present(DeviceImpl& device) = 0;
    // A backend may hold a surface's pixels newer than its memory copy
    // (after a draw) or hold an older copy than memory (after a lock). The
    // front end calls surface_read before it reads a surface's bytes (locks,
    // the cursor image) and surface_written after it changed them (unlock);
    // clear and stretch_rect keep their own accounts, since only the backend
    // knows where it did the work.
    virtual void surface_read(SurfaceImpl& surface) = 0;
    virtual void surface_written(SurfaceImpl& surface) = 0;
    // After an unlock of a vertex or index buffer (the resource).
    virtual void buffer_written(ResourceCore& buffer) = 0;
};

// The recording backend; another one (GL) may be installed in its place and
// forward the call log and the memory copies of Clear/StretchRect to it.
Backend& headless_d3d_backend();
void install_d3d_backend(Backend* backend);  // null: headless again
// Every call of every draw asks for the backend, often twice: the answer is
// kept in one pointer, set on the first call and by install_d3d_backend.
extern Backend* active_backend;
inline Backend& backend() { return active_backend ? *active_backend : headless_d3d_backend(); }

// The recorder's counts, kept where every call can write them without a
// virtual call: each device call counts itself here, and the state calls
// count their state. Tests read them through d3d_call_count and the state
// counts; the backend is asked only when it has more to do (a failure
// armed, values recorded, a state outside the tables).
struct CallBook {
    static constexpr DWORD kRenderStates = 256, kStages = 8, kStageTypes = 64, kSamplers = 16, kSamplerTypes = 16;
    unsigned calls[static_cast<std::size_t>(D3DCall::Count)] = {};
    unsigned render_states[kRenderStates] = {};
    unsigned stage_states[kStages][kStageTypes] = {};
    unsigned sampler_states[kSamplers][kSamplerTypes] = {};
    // Set while an injected failure may be pending.
    bool failures_armed = false;
    // Set while the recorder keeps draws, and with them the counts by value.
    bool by_value = true;
    // Nothing but the plain counts to keep: a state call may count itself.
    bool quiet() const { return !failures_armed && !by_value; }
};
static_assert(RENDER_STATE_SLOTS <= CallBook::kRenderStates && STAGE_STATE_SLOTS <= CallBook::kStageTypes &&
                  SAMPLER_STATE_SLOTS <= CallBook::kSamplerTypes,
              "every state a device keeps has its count");
extern CallBook call_book;

// The start of every device call: counted, and failed when a test asked so.
inline HRESULT enter_call(D3DCall call) {
    ++call_book.calls[static_cast<std::size_t>(call)];
    return call_book.failures_armed ? backend().enter(call) : S_OK;
}
inline void note_render_state(D3DRENDERSTATETYPE state, DWORD value) {
    if (DWORD(state) < CallBook::kRenderStates && !call_book.by_value)
        ++call_book.render_states[state];
    else
        backend().note_render_state(state, value);
}
inline void note_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage < CallBook::kStages && DWORD(type) < CallBook::kStageTypes && !call_book.by_value)
        ++call_book.stage_states[stage][type];
    else
        backend().note_stage_state(stage, type, value);
}
inline void note_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler < CallBook::kSamplers && DWORD(type) < CallBook::kSamplerTypes && !call_book.by_value)
        ++call_book.sampler_states[sampler][type];
    else
        backend().note_sampler_state(sampler, type, value);
}

// ---------------------------------------------------------------------------
// Reference counting

class Counted {
public:
    Counted();
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    ULONG external_add();
    ULONG external_release();
    // Inline: the device moves them at every bind of another buffer, and
    // the final resource kinds call them without a table.
    virtual void internal_add() { ++internal; }
    virtual void internal_release() {
        if (internal > 0) --internal;
        destroy_if_unused();
    }
    ULONG external_count() const { return external; }
    unsigned serial() const { return serial_number; }

protected:
    virtual ~Counted();
    // Called once when the external count reaches zero.
    virtual void on_external_zero() {}
    void destroy_if_unused() {
        if (external == 0 && internal == 0) delete this;
    }

    ULONG external = 1;
    ULONG internal = 0;

private:
    unsigned serial_number;
};

// Holds an internal reference for as long as it points at an object.
template <class T>
class Binding {
public:
    Binding() = default;
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
    ~Binding() { set(nullptr); }
    void set(T* object) {
        if (object == ptr) return;
        if (object) object->internal_add();
        T* old = ptr;
        ptr = object;
        if (old) old->internal_release();
    }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

private:
    T* ptr = nullptr;
};

// ---------------------------------------------------------------------------
// Resources

class ResourceCore : public Counted {
public:
    ResourceCore(DeviceImpl* device, D3DPOOL pool, DWORD usage);
    ~ResourceCore() override;
    DeviceImpl* device;
    D3DPOOL pool;
    DWORD usage;
    DWORD priority = 0;
    char label[64] = {};
    // Alive default-pool resources that Reset refuses to outlive.
    virtual bool blocks_reset() const { return pool == D3DPOOL_DEFAULT && external > 0; }
    // AddRef and Release without the call log (a surface of a texture
    // counts on its texture).
    virtual ULONG add_reference() { return external_add(); }
    virtual ULONG release_reference() { return external_release(); }
    // Null for an interface the layer did not make.
    static ResourceCore* of(IDirect3DResource9* resource) { return resource->layer_core; }
    // The texture behind the core, null for any other resource: the draws
    // ask this of every bound texture, where a cross-cast cost a type walk.
    TextureImpl* as_texture();
    CubeTextureImpl* as_cube_texture();

protected:
    void set_interface(IDirect3DResource9* resource) { resource->layer_core = this; }
    // Set by the two texture kinds' constructors.
    enum class Kind : unsigned char { Other, Texture, CubeTexture };
    Kind kind = Kind::Other;
};

// The methods every resource shares, once for each interface.
template <class Interface>
class ResourceImpl : public Interface, public ResourceCore {
public:
    ResourceImpl(DeviceImpl* device, D3DPOOL pool, DWORD usage) : ResourceCore(device, pool, usage) {
        set_interface(this);
    }
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    DWORD SetPriority(DWORD value) override;
    DWORD GetPriority() override;
    void PreLoad() override;
    D3DRESOURCETYPE GetType() override;
    virtual D3DRESOURCETYPE type() const = 0;
};

// Clears of a surface that its bytes do not show yet, oldest first: each
// pixel of a fill's rectangle becomes (pixel & keep) | set. Clearing a
// whole target every frame costs nothing until something reads the pixels
// (a lock, the cursor image, a copy, an upload to GL), which settles the
// fills into the bytes first. A fill that replaces every pixel of an
// earlier one drops it, and masked fills of one rectangle merge, so a
// steady frame's clears keep the list short.
class PendingFills {
public:
    static constexpr UINT MAX_PIXEL_BYTES = 16;
    // `rect` is cut to the surface.
    void add(SurfaceImpl& surface, const RECT& rect, const BYTE* set, const BYTE* keep);
    // Writes every fill into the bytes and forgets them.
    void settle(SurfaceImpl& surface);
    // Forgets the fills: the bytes were replaced from elsewhere.
    void drop() { fills.clear(); }
    bool empty() const { return fills.empty(); }
    // True when every pixel of `rect` will read as one value, which goes to
    // `pixel` (bytes_per_pixel bytes).
    bool uniform_over(const RECT& rect, UINT bytes_per_pixel, BYTE* pixel) const;

private:
    struct Fill {
        RECT rect;
        BYTE set[MAX_PIXEL_BYTES];
        BYTE keep[MAX_PIXEL_BYTES];
        bool keeps;  // some bits of the old pixel stay
    };
    // Beyond this many, the fills are settled rather than kept.
    static constexpr std::size_t MAX_FILLS = 32;
    std::vector<Fill> fills;  // keeps its room: a steady frame allocates nothing
};

class SurfaceImpl final : public ResourceImpl<IDirect3DSurface9> {
public:
    enum class Owner { Standalone, Level, SwapChain };

    SurfaceImpl(DeviceImpl* device, D3DFORMAT format, UINT width, UINT height, D3DPOOL pool, DWORD usage,
                D3DMULTISAMPLE_TYPE multisample, DWORD quality, Owner owner, Counted* container,
                IDirect3DBaseTexture9* container_texture);
    ~SurfaceImpl() override;

    ULONG add_reference() override;
    ULONG release_reference() override;
    void internal_add() override;
    void internal_release() override;
    bool blocks_reset() const override;

    HRESULT GetContainer(IDirect3DBaseTexture9** texture) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    D3DRESOURCETYPE type() const override { return D3DRTYPE_SURFACE; }

    void describe(D3DSURFACE_DESC* desc) const;
    HRESULT lock(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT unlock();
    bool lockable() const;
    BYTE* pixel(UINT x, UINT y) { return bytes.data() + static_cast<std::size_t>(y) * pitch + x * bytes_per_pixel; }

    D3DFORMAT format;
    UINT width;
    UINT height;
    D3DMULTISAMPLE_TYPE multisample;
    DWORD quality;
    Owner owner;
    Counted* container;  // the texture of a level, else null
    IDirect3DBaseTexture9* container_texture;
    UINT pitch;
    UINT bytes_per_pixel;  // 0 for block formats
    ByteBuffer bytes;
    PendingFills pending;  // clears the bytes do not show yet
    // The texture that still owes this level its pixels, else null.
    TextureImpl* deferred_from = nullptr;
    // Makes the bytes show the texture's pixels and every clear; before
    // anything reads or writes them.
    void settle() {
        if (deferred_from) write_deferred_pixels();
        pending.settle(*this);
    }
    void write_deferred_pixels();
    bool locked = false;
    bool read_only_lock = false;
    // What a read-only lock hands out: a copy, written whole, so it needs
    // none of the zeroed memory the surface's own bytes start from.
    std::vector<BYTE> read_only_copy;
    ULONG swap_chain_refs = 0;  // references the application holds on a swap-chain surface
};

class TextureImpl final : public ResourceImpl<IDirect3DTexture9> {
public:
    TextureImpl(DeviceImpl* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~TextureImpl() override;

    DWORD SetLOD(DWORD lod) override;
    DWORD GetLOD() override;
    DWORD GetLevelCount() override;
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override;
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* rect) override;
    D3DRESOURCETYPE type() const override { return D3DRTYPE_TEXTURE; }

    D3DFORMAT format;
    DWORD lod = 0;
    D3DTEXTUREFILTERTYPE autogen_filter = D3DTEXF_LINEAR;
    std::vector<SurfaceImpl*> levels;
    // Pixels not written yet (see deferred_pixels.h); `wanted` is one of
    // the levels that owes them.
    std::unique_ptr<DeferredPixels> deferred;
    void write_deferred_pixels(const SurfaceImpl& wanted);
};

class CubeTextureImpl final : public ResourceImpl<IDirect3DCubeTexture9> {
public:
    CubeTextureImpl(DeviceImpl* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~CubeTextureImpl() override;

    DWORD SetLOD(DWORD lod) override;
    DWORD GetLOD() override;
    DWORD GetLevelCount() override;
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override;
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) override;
    D3DRESOURCETYPE type() const override { return D3DRTYPE_CUBETEXTURE; }

    SurfaceImpl* face_level(DWORD face, UINT level) const;

    D3DFORMAT format;
    UINT level_count;
    DWORD lod = 0;
    D3DTEXTUREFILTERTYPE autogen_filter = D3DTEXF_LINEAR;
    std::vector<SurfaceImpl*> surfaces;  // face-major: face * level_count + level
};

inline TextureImpl* ResourceCore::as_texture() {
    return kind == Kind::Texture ? static_cast<TextureImpl*>(this) : nullptr;
}
inline CubeTextureImpl* ResourceCore::as_cube_texture() {
    return kind == Kind::CubeTexture ? static_cast<CubeTextureImpl*>(this) : nullptr;
}

// Vertex and index buffers share their bookkeeping.
struct BufferCore {
    ByteBuffer bytes;
    UINT lock_count = 0;
    // The bytes that locks may have changed since a backend last copied
    // them: [written_begin, written_end), none when they are equal. A
    // backend with a copy of its own uploads just these and calls
    // `take_written`. `overwritten`: a lock since then did not promise to
    // leave alone what earlier draws read (no D3DLOCK_NOOVERWRITE).
    UINT written_begin = 0, written_end = 0;
    bool overwritten = false;
    HRESULT lock(DWORD usage, UINT offset, UINT size, void** data, DWORD flags);
    HRESULT unlock();
    void take_written() {
        written_begin = written_end = 0;
        overwritten = false;
    }
};

class VertexBufferImpl final : public ResourceImpl<IDirect3DVertexBuffer9> {
public:
    VertexBufferImpl(DeviceImpl* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    D3DRESOURCETYPE type() const override { return D3DRTYPE_VERTEXBUFFER; }
    DWORD fvf;
    BufferCore buffer;
};

// The lowest and highest index value over a run of indices.
struct IndexBounds {
    DWORD low = 0, high = 0;
};

// What an index buffer's locks have written, kept so that a draw checks its
// indices against the vertex stream with one comparison instead of reading
// every index: the buffer split into runs [begin, end) of indices that
// cover it without overlap, each with bounds that no index in it passes. A
// run is exact when it is written; a run cut by a later lock keeps its old
// bounds, which still hold for what is left of it. The runs live in the
// buffer itself: when they are all in use, the oldest neighbours are joined
// (their bounds widened), so a buffer appended to all frame long, as the
// 2D interface's is, never allocates for them.
class IndexRanges {
public:
    void reset(UINT count, IndexBounds all);
    // Indices [begin, end) now lie within `bounds`.
    void replace(UINT begin, UINT end, IndexBounds bounds);
    // Bounds of every index in [first, first + count). Inline for a mesh's
    // buffer, written in one lock: one run, no search.
    IndexBounds over(UINT first, UINT count) const {
        if (run_count != 1) return over_runs(first, count);
        return runs[0].begin < first + count && runs[0].end > first ? runs[0].bounds : IndexBounds{~DWORD(0), 0};
    }

    static constexpr UINT MAX_RUNS = 16;
    // Runs kept as they are when the others are joined: the newest writes
    // of an appended buffer sit at its end.
    static constexpr UINT KEPT_WHOLE = 4;

private:
    struct Run {
        UINT begin, end;
        IndexBounds bounds;
    };
    // Joins neighbouring runs in pairs, but for the last KEPT_WHOLE.
    void join_runs();
    IndexBounds over_runs(UINT first, UINT count) const;
    Run runs[MAX_RUNS] = {};
    UINT run_count = 0;
};

// The bounds of `count` indices of `size` bytes (2 or 4) from `data`.
IndexBounds scan_indices(const BYTE* data, UINT count, UINT size);

class IndexBufferImpl final : public ResourceImpl<IDirect3DIndexBuffer9> {
public:
    IndexBufferImpl(DeviceImpl* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    D3DRESOURCETYPE type() const override { return D3DRTYPE_INDEXBUFFER; }

    UINT index_size() const { return format == D3DFMT_INDEX32 ? 4 : 2; }
    UINT index_count() const { return static_cast<UINT>(buffer.bytes.size()) / index_size(); }
    // Bounds of the indices [first, first + count), which lie in the
    // buffer: from the runs while nothing holds the buffer locked, which may
    // be wider than the indices themselves, else read from the bytes.
    IndexBounds bounds(UINT first, UINT count, bool* exact) const {
        *exact = buffer.lock_count > 0;
        if (!*exact) return ranges.over(first, count);
        return scan_indices(buffer.bytes.data() + std::size_t(first) * index_size(), count, index_size());
    }

    D3DFORMAT format;
    BufferCore buffer;
    IndexRanges ranges;
    // Indices [written_first, written_last) that the locks still open may
    // change; read into `ranges` when the last one is undone.
    UINT written_first = 0, written_last = 0;
};

// Declarations and shaders: counted, owned by a device, not resources.
class DeviceChild : public Counted {
public:
    explicit DeviceChild(DeviceImpl* device);
    ~DeviceChild() override;
    DeviceImpl* device;
};

class DeclarationImpl final : public IDirect3DVertexDeclaration9, public DeviceChild {
public:
    DeclarationImpl(DeviceImpl* device, const D3DVERTEXELEMENT9* elements, UINT count, const VertexLayout& layout);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    std::vector<D3DVERTEXELEMENT9> elements;  // D3DDECL_END included
    VertexLayout layout;
};

class VertexShaderImpl final : public IDirect3DVertexShader9, public DeviceChild {
public:
    VertexShaderImpl(DeviceImpl* device, const DWORD* function, UINT dwords, ShaderProgram program);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    HRESULT GetFunction(void* data, UINT* size) override;
    std::vector<DWORD> function;
    ShaderProgram program;  // the container, read
};

class PixelShaderImpl final : public IDirect3DPixelShader9, public DeviceChild {
public:
    PixelShaderImpl(DeviceImpl* device, const DWORD* function, UINT dwords, ShaderProgram program);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    HRESULT GetFunction(void* data, UINT* size) override;
    std::vector<DWORD> function;
    ShaderProgram program;  // the container, read
};

// ---------------------------------------------------------------------------
// The adapter: capability set, modes, format answers

struct Adapter {
    DWORD caps_version;  // D3D_CAPS_VERSION or D3D_CAPS_VERSION_SHADERS
    D3DCAPS9 caps;
    char description[MAX_DEVICE_IDENTIFIER_STRING];
    std::vector<D3DDISPLAYMODE> modes;  // set by a hook, or the interface resolutions
    bool modes_set;
    D3DDISPLAYMODE desktop;  // set by a hook, else the window system's desktop
    bool desktop_set;
    UINT texture_memory;
    UINT max_back_buffers;
};

Adapter& adapter();
const D3DCAPS9& capability_set();
D3DDISPLAYMODE desktop_mode();
// The modes of adapter 0; without a hook the desktop's size is among them.
std::vector<D3DDISPLAYMODE> adapter_modes();
HRESULT check_device_format(UINT adapter_index, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                            D3DRESOURCETYPE resource_type, D3DFORMAT format);
HRESULT check_device_type(UINT adapter_index, D3DDEVTYPE type, D3DFORMAT display_format, D3DFORMAT back_buffer_format,
                          BOOL windowed);
HRESULT check_multisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD* quality_levels);
HRESULT check_depth_stencil_match(D3DFORMAT render_target_format, D3DFORMAT depth_format);
// Checks (and, as the runtime does, corrects) presentation parameters.
HRESULT validate_present_parameters(D3DPRESENT_PARAMETERS* params);
UINT full_mip_count(UINT width, UINT height);
void reset_adapter_hooks();

class Direct3DImpl final : public IDirect3D9, public Counted {
public:
    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, D3DFORMAT back_buffer_format,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                              D3DRESOURCETYPE resource_type, D3DFORMAT format) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface_format, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                   D3DFORMAT render_target_format, D3DFORMAT depth_format) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;
};

// ---------------------------------------------------------------------------
// The device

constexpr DWORD MAX_LIGHT_INDEX = 1024;
constexpr UINT SAMPLER_COUNT = 16;
constexpr UINT STAGE_COUNT = 8;
static_assert(SAMPLER_COUNT <= CallBook::kSamplers && STAGE_COUNT <= CallBook::kStages,
              "every sampler and stage has its counts");
constexpr UINT STREAM_COUNT = 16;
constexpr UINT VS_FLOAT_CONSTANTS = 256;
constexpr UINT PS_FLOAT_CONSTANTS = 224;

struct LightSlot {
    bool set = false;
    bool enabled = false;
    D3DLIGHT9 light{};
};

struct StreamBinding {
    Binding<VertexBufferImpl> buffer;
    UINT offset = 0;
    UINT stride = 0;
};

struct DrawCall {
    bool indexed;
    D3DPRIMITIVETYPE type;
    UINT primitive_count;
    UINT start_vertex;
    INT base_vertex;
    UINT min_index;
    UINT vertex_count;
    UINT start_index;
    UINT index_count;    // indices the draw reads (indexed)
    UINT vertices_read;  // stream vertices the draw reads (not indexed)
    // The device's decoded layout (its declaration's or its FVF's), not a
    // copy: a draw is made many times a frame.
    const VertexLayout* layout;
    UINT stride;
    const BYTE* stream;  // the stream's bytes from its offset on
    UINT stream_bytes;
    const BYTE* index_data;  // the first index the draw reads
    UINT index_size;         // 2 or 4
};

enum class DeviceStatus { Ok, Lost, NotReset };

class DeviceImpl final : public IDirect3DDevice9, public Counted {
public:
    DeviceImpl(Direct3DImpl* d3d, HWND focus_window, DWORD behavior_flags, const D3DPRESENT_PARAMETERS& params);
    ~DeviceImpl() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) override;
    HRESULT SetCursorProperties(UINT hot_x, UINT hot_y, IDirect3DSurface9* image) override;
    void SetCursorPosition(int x, int y, DWORD flags) override;
    BOOL ShowCursor(BOOL show) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND dest_window, const void* dirty_region) override;
    HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    void SetGammaRamp(UINT swap_chain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swap_chain, D3DGAMMARAMP* ramp) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void** shared_handle) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void** shared_handle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void** shared_handle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                              void** shared_handle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                      void** shared_handle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void** shared_handle) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                        const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetWorldMatrices(std::uint64_t slots, const D3DMATRIX* palette) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD index, float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT vertex_count,
                                 UINT start_index, UINT primitive_count) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, UINT bytes, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT count) override;
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;
    HRESULT CreatePixelShader(const DWORD* function, UINT bytes, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) override;

    // --- front-end internals, read by the backends
    void set_default_state();
    void create_swap_chain();
    void destroy_swap_chain();
    void drop_bindings();
    bool default_pool_alive() const;
    const D3DMATRIX* transform(D3DTRANSFORMSTATETYPE state) const;
    D3DMATRIX* transform(D3DTRANSFORMSTATETYPE state);
    HRESULT prepare_draw(DrawCall* call, D3DPRIMITIVETYPE type, UINT primitive_count);
    // The state setters' full way: failures, counts by value, refusals. Kept
    // out of line, so that the common way saves no registers for it.
    [[gnu::noinline]] HRESULT set_render_state_noted(D3DRENDERSTATETYPE state, DWORD value);
    [[gnu::noinline]] HRESULT set_stage_state_noted(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    [[gnu::noinline]] HRESULT set_sampler_state_noted(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);

    Binding<Direct3DImpl> d3d;
    HWND focus_window;
    DWORD behavior_flags;
    D3DPRESENT_PARAMETERS params;
    DeviceStatus status = DeviceStatus::Ok;
    std::vector<SurfaceImpl*> back_buffers;
    SurfaceImpl* auto_depth = nullptr;
    std::vector<ResourceCore*> resources;  // every live resource of this device

    DWORD render_states[RENDER_STATE_SLOTS];
    DWORD stage_states[STAGE_COUNT][STAGE_STATE_SLOTS];
    DWORD sampler_states[SAMPLER_COUNT][SAMPLER_STATE_SLOTS];
    Binding<ResourceCore> textures[SAMPLER_COUNT];
    IDirect3DBaseTexture9* texture_interfaces[SAMPLER_COUNT] = {};
    D3DMATRIX world[256];
    // The palettes SetWorldMatrices handed over whose matrices are not yet
    // copied into `world`, oldest first: WORLDMATRIX(n) is palette[n] of the
    // one whose `slots` hold bit n (a later call or SetTransform takes the
    // bit from the earlier ones). Their callers keep each matrix as it is
    // until they set its slot again; whatever reads `world` settles them
    // first, so a device whose draws read no world matrix (the headless one,
    // recording nothing) never copies a blended draw's bones, and a full
    // list copies its oldest.
    struct HeldPalette {
        const D3DMATRIX* palette;
        std::uint64_t slots;
    };
    static constexpr int kHeldPalettes = 4;
    HeldPalette held_palettes[kHeldPalettes] = {};
    int held_palette_count = 0;
    // The slots of all of them together.
    std::uint64_t held_slots = 0;
    void settle_palette() {
        if (held_palette_count) copy_palettes(held_palette_count);
    }
    // Copies the oldest `count` held palettes into `world`.
    void copy_palettes(int count);
    // Takes the bits of `slots` from every held palette.
    void release_palette_slots(std::uint64_t slots);
    // World matrices 0 .. worlds_set - 1 have ever been set (at least 4):
    // an indexed blend reads no others, so no others need sending.
    DWORD worlds_set = 4;
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DMATRIX texture_transforms[8];
    D3DVIEWPORT9 viewport;
    D3DMATERIAL9 material;
    std::vector<LightSlot> lights;
    float clip_planes[6][4];
    DWORD fvf = 0;
    // `fvf` decoded when it was set: draws take the layout from here
    // instead of decoding the code again each time. The last few codes stay
    // decoded: a blended draw sets its own code between two of the commit's.
    struct DecodedFvf {
        DWORD code = 0;
        VertexLayout layout{};
    };
    static constexpr UINT kDecodedFvfs = 4;
    DecodedFvf decoded_fvfs[kDecodedFvfs];
    UINT next_decoded_fvf = 0;
    const VertexLayout* fvf_layout = &decoded_fvfs[0].layout;
    Binding<DeclarationImpl> declaration;
    Binding<VertexShaderImpl> vertex_shader;
    Binding<PixelShaderImpl> pixel_shader;
    float vs_float[VS_FLOAT_CONSTANTS][4];
    int vs_int[16][4];
    BOOL vs_bool[16];
    float ps_float[PS_FLOAT_CONSTANTS][4];
    int ps_int[16][4];
    BOOL ps_bool[16];
    StreamBinding streams[STREAM_COUNT];
    Binding<IndexBufferImpl> indices;
    Binding<SurfaceImpl> render_target;
    Binding<SurfaceImpl> depth_stencil;
    bool in_scene = false;

    D3DGAMMARAMP gamma;
    // The largest copy a read-only lock has handed back, for the next one:
    // the fonts lock their pictures one after another at start-up, and
    // fresh pages for each copy cost more than the copying.
    std::vector<BYTE> spare_copy;
    CursorState cursor;
    // Clear's areas, kept so that a steady frame's clears allocate nothing.
    std::vector<RECT> clear_areas;

protected:
    void on_external_zero() override;
};

// Every live device, oldest first (for the loss hooks).
std::vector<DeviceImpl*>& live_devices();

}  // namespace plat
