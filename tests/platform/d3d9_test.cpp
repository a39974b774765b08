// Direct3D 9 layer: reference counts, locks, reset and loss, injected
// failures, the call log, the adapter's answers and result names.
#include <cstring>
#include <string>

#include "tests/platform/d3d9_fixture.h"

namespace {

using namespace plat;
using d3d9_test::D3D9Test;
using d3d9_test::windowed_params;

// ---------------------------------------------------------------------------
// Reference counts

TEST_F(D3D9Test, SurfaceLevelsAndQueriesCountOnTheirTexture) {
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the whole chain down to 1 x 1. For 16 x 16 that is 16, 8, 4, 2
    // and 1, so five levels.
    ASSERT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);

    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
    // The texture and its level share one count: 1 from creation, 1 from GetSurfaceLevel and 1
    // from this AddRef make 3.
    EXPECT_EQ(texture->AddRef(), 3u);  // the level's reference is the texture's
    EXPECT_EQ(texture->Release(), 2u);

    IDirect3DBaseTexture9* base = nullptr;
    IDirect3DBaseTexture9* container = nullptr;
    // QueryInterface and GetContainer each add a reference to the same shared count, taking it
    // from 2 to 4. The two releases below bring it back to 3 and then 2, which shows that neither
    // call hands out a pointer it did not count.
    ASSERT_EQ(texture->QueryInterface(&base), S_OK);
    ASSERT_EQ(level->GetContainer(&container), D3D_OK);
    EXPECT_EQ(container, base);
    EXPECT_EQ(container->Release(), 3u);
    EXPECT_EQ(base->Release(), 2u);

    IDirect3DCubeTexture9* cube = nullptr;
    // A plain texture does not answer for the cube interface, and the refused query must leave no
    // pointer behind that a caller might release.
    EXPECT_EQ(texture->QueryInterface(&cube), E_NOINTERFACE);
    EXPECT_EQ(cube, nullptr);

    D3DSURFACE_DESC desc;
    ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
    // Level 2 halves the 16 pixel width twice, so 16 >> 2 = 4. The pool comes from the texture,
    // since a level has none of its own.
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // What a level's Release returns is the shared count, not a count of the level alone: 2 - 1 =
    // 1, the texture's own reference. Only the next Release ends the texture.
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3D9Test, CubeFacesAreSeparateSurfacesOfOneTexture) {
    IDirect3DCubeTexture9* cube = nullptr;
    // Levels 0 again asks for the full chain: edges of 8, 4, 2 and 1 give four levels for each
    // face.
    ASSERT_EQ(device->CreateCubeTexture(8, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    D3DLOCKED_RECT locked;
    // Each face's level 1 gets its own face number as the first pixel. If two faces shared
    // storage, the later write would replace the earlier one and the read through the surface
    // below would not find 3.
    for (DWORD f = 0; f < 6; ++f) {
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 1, &locked, nullptr, 0), D3D_OK);
        static_cast<DWORD*>(locked.pBits)[0] = f;
        ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 1), D3D_OK);
    }
    IDirect3DSurface9* face = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &face), D3D_OK);
    // The bytes were written through the cube's LockRect and are read back through the face's own,
    // so both ways must reach the same storage. D3DCUBEMAP_FACE_NEGATIVE_Y has the value 3, which
    // is the number the loop stored there.
    ASSERT_EQ(face->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[0], 3u);
    face->UnlockRect();
    IDirect3DBaseTexture9* container = nullptr;
    ASSERT_EQ(face->GetContainer(&container), D3D_OK);
    EXPECT_EQ(container, static_cast<IDirect3DBaseTexture9*>(cube));
    // GetContainer added a reference to the cube. It has to go back here, or the counts of 1 and 0
    // at the end of the test would each be one too high.
    container->Release();
    IDirect3DSurface9* none = nullptr;
    // Faces run from 0 to 5, so 6 is the first value out of range.
    EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(none, nullptr);

    IDirect3DSurface9* standing = nullptr;
    // An offscreen plain surface belongs to no texture, so asking it for a texture container is
    // refused as a missing interface and not as an invalid call.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &standing), D3D_OK);
    EXPECT_EQ(standing->GetContainer(&container), E_NOINTERFACE);
    standing->Release();

    // The face's reference keeps the cube; releasing the face frees both.
    EXPECT_EQ(cube->Release(), 1u);
    EXPECT_EQ(face->Release(), 0u);
}

TEST_F(D3D9Test, BindingTakesNoReferenceButKeepsTheObjectUntilUnbound) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Taken after creation but before binding, so the later comparisons see only what the binding
    // and the last release do to the number of objects.
    const unsigned alive = d3d_live_objects();
    ASSERT_EQ(device->SetTexture(3, texture), D3D_OK);
    // Binding left the count at 1, so this AddRef gives 2. Had the stage taken a counted
    // reference, it would give 3 and the last Release below would not reach 0.
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    // Still bound: the object must not be freed under the device.
    EXPECT_EQ(d3d_live_objects(), alive);
    // With no outside reference left, emptying the stage is what frees the texture. The check asks
    // only for fewer live objects, so it does not depend on how many objects go with one texture.
    ASSERT_EQ(device->SetTexture(3, nullptr), D3D_OK);
    EXPECT_LT(d3d_live_objects(), alive);
}

// A texture interface the layer did not make: it has no layer object behind
// it, and every method fails.
class ForeignTexture final : public IDirect3DTexture9 {
public:
    // The counts are constants because the object lives on the test's stack: no number of releases
    // may ever report 0 or delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    // It reports itself as an ordinary texture, so its type alone does not tell it from one the
    // layer made. SetTexture has to refuse it on other grounds.
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD) override { return 0; }
    DWORD GetLOD() override { return 0; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3DERR_INVALIDCALL; }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
    void GenerateMipSubLevels() override {}
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetSurfaceLevel(UINT, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect(UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT AddDirtyRect(const RECT*) override { return D3DERR_INVALIDCALL; }
};

TEST_F(D3D9Test, SetTextureTakesOnlyTexturesOfThisDeviceThatItCanSample) {
    IDirect3DTexture9* plain = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    IDirect3DTexture9* system_memory = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain), D3D_OK);
    ASSERT_EQ(device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system_memory), D3D_OK);
    // A second device from the same d3d object, so that of_other differs from plain in nothing but
    // its owner: size, format, usage and pool are the same.
    IDirect3DDevice9* other = nullptr;
    D3DPRESENT_PARAMETERS p = windowed_params();
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &other), D3D_OK);
    IDirect3DTexture9* of_other = nullptr;
    ASSERT_EQ(other->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &of_other), D3D_OK);
    ForeignTexture foreign;

    struct Case {
        // Printed when a row fails, since the pointers themselves would not tell which case it
        // was.
        const char* what;
        IDirect3DBaseTexture9* texture;
        HRESULT expected;
    };
    const Case cases[] = {
        {"a plain texture", plain, D3D_OK},
        {"a cube texture", cube, D3D_OK},
        {"a system-memory texture", system_memory, D3DERR_INVALIDCALL},
        {"another device's texture", of_other, D3DERR_INVALIDCALL},
        {"a texture the layer did not make", &foreign, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        // The stage is emptied before each row. Otherwise a texture left from the row before could
        // not be told from one that a refused call had bound after all.
        ASSERT_EQ(device->SetTexture(2, nullptr), D3D_OK);
        EXPECT_EQ(device->SetTexture(2, c.texture), c.expected) << c.what;
        IDirect3DBaseTexture9* bound = nullptr;
        ASSERT_EQ(device->GetTexture(2, &bound), D3D_OK);
        // A refused call must leave the stage as it was, which here means empty. An accepted one
        // must give back the very pointer that was set.
        EXPECT_EQ(bound, c.expected == D3D_OK ? c.texture : nullptr) << c.what;
        // GetTexture hands out a counted reference, unlike the binding itself, so it is released
        // in every row that bound something.
        if (bound) bound->Release();
    }
    ASSERT_EQ(device->SetTexture(2, nullptr), D3D_OK);
    // The second device's only texture goes first. A resource keeps its device alive even when the
    // device's own count is 0, so with this order the Release below really ends the device.
    of_other->Release();
    EXPECT_EQ(other->Release(), 0u);
    system_memory->Release();
    cube->Release();
    plain->Release();
}

// The draws find a bound texture's kind, and a level's texture, through the
// layer object without a cross-cast: only the two texture kinds answer.
TEST_F(D3D9Test, TextureKindsAreFoundFromTheLayerObject) {
    IDirect3DTexture9* plain = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain), D3D_OK);
    ASSERT_EQ(device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* face = nullptr;
    ASSERT_EQ(plain->GetSurfaceLevel(1, &level), D3D_OK);
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &face), D3D_OK);

    // ResourceCore::of goes from the public interface pointer to the layer object behind it. The
    // asserts come before any use because the pointers are dereferenced right after them.
    plat::ResourceCore* plain_core = plat::ResourceCore::of(plain);
    plat::ResourceCore* cube_core = plat::ResourceCore::of(cube);
    ASSERT_NE(plain_core, nullptr);
    ASSERT_NE(cube_core, nullptr);
    // The casts turn the layer's own type back into the public interface, so the comparison is
    // with the same pointer that the create call returned.
    EXPECT_EQ(static_cast<IDirect3DTexture9*>(plain_core->as_texture()), plain);
    EXPECT_EQ(plain_core->as_cube_texture(), nullptr);
    EXPECT_EQ(static_cast<IDirect3DCubeTexture9*>(cube_core->as_cube_texture()), cube);
    EXPECT_EQ(cube_core->as_texture(), nullptr);
    // A surface and a vertex buffer are resources too, but neither is a texture. Both questions
    // must answer null for them, even for the level, which belongs to a texture.
    for (IDirect3DResource9* other :
         {static_cast<IDirect3DResource9*>(level), static_cast<IDirect3DResource9*>(buffer)}) {
        EXPECT_EQ(plat::ResourceCore::of(other)->as_texture(), nullptr);
        EXPECT_EQ(plat::ResourceCore::of(other)->as_cube_texture(), nullptr);
    }
    // A level or face leads to its texture.
    auto* level_impl = static_cast<plat::SurfaceImpl*>(plat::ResourceCore::of(level));
    auto* face_impl = static_cast<plat::SurfaceImpl*>(plat::ResourceCore::of(face));
    EXPECT_EQ(plat::ResourceCore::of(level_impl->container_texture), plain_core);
    EXPECT_EQ(plat::ResourceCore::of(face_impl->container_texture), cube_core);

    face->Release();
    level->Release();
    buffer->Release();
    cube->Release();
    plain->Release();
}

TEST_F(D3D9Test, ResourcesKeepTheirDeviceAlive) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
    // The buffer is also bound, so the device and the buffer refer to each other when the device
    // is released. Neither link may stop the two from being freed at the end.
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, 16), D3D_OK);
    // The count reaches 0 although the device must live on: the hold that a buffer has on its
    // device does not show in the device's own count.
    EXPECT_EQ(device->Release(), 0u);
    // The test's one reference is given up, so the fixture's pointer is cleared and nothing can
    // use or release it again.
    device = nullptr;
    IDirect3DDevice9* owner = nullptr;
    // The device can still be reached through its resource. GetDevice takes the count from 0 to 1,
    // and the Release below takes it back to 0 without ending the device, because the buffer still
    // holds it.
    ASSERT_EQ(buffer->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);  // the device goes with its last resource
}

TEST_F(D3D9Test, BackBufferReferencesCountOnTheDevice) {
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    IDirect3DSurface9* target = nullptr;
    // Render target 0 of a fresh device is its back buffer, so this is a second reference to the
    // same surface. Releasing one of the two leaves 1.
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    EXPECT_EQ(target, back);
    EXPECT_EQ(target->Release(), 1u);
    EXPECT_EQ(device->AddRef(), 3u);  // 1 + the back buffer's
    EXPECT_EQ(device->Release(), 2u);
    // The surface's count may fall to 0 here while the device keeps it as its back buffer. What
    // ends is the outside hold, which also showed in the device's count.
    EXPECT_EQ(back->Release(), 0u);
    // This device has a single back buffer, so index 1 is already out of range.
    EXPECT_EQ(device->GetBackBuffer(0, 1, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
}

// ---------------------------------------------------------------------------
// Locks

TEST_F(D3D9Test, VertexBufferLockFlagsAndBytes) {
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &dynamic),
              D3D_OK);
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer. All 64 bytes are filled, which gives the
    // following locks a known pattern to compare with.
    ASSERT_EQ(dynamic->Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
    std::memset(data, 0x11, 64);
    ASSERT_EQ(dynamic->Unlock(), D3D_OK);

    // No-overwrite keeps what is there; the pointer is at the offset.
    ASSERT_EQ(dynamic->Lock(24, 24, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(data)[0], 0x11);
    std::memset(data, 0x22, 24);
    ASSERT_EQ(dynamic->Unlock(), D3D_OK);
    ASSERT_EQ(dynamic->Lock(0, 0, &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK), D3D_OK);
    // Bytes 23 and 24 are the two sides of the edge: the last one that the partial write must
    // leave alone and the first one it must change.
    EXPECT_EQ(static_cast<BYTE*>(data)[23], 0x11);
    EXPECT_EQ(static_cast<BYTE*>(data)[24], 0x22);
    ASSERT_EQ(dynamic->Unlock(), D3D_OK);

    // Discard makes the old contents undefined without spending a pass over
    // the buffer on them: the bytes come back as they were.
    ASSERT_EQ(dynamic->Lock(0, 8, &data, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(data)[0], 0x11);
    EXPECT_EQ(static_cast<BYTE*>(data)[24], 0x22);
    ASSERT_EQ(dynamic->Unlock(), D3D_OK);

    struct Bad {
        UINT offset, size;
        DWORD flags;
    };
    // The buffer has 64 bytes, so the second row fails because 60 + 8 = 68. The third fails on its
    // offset alone, although its size is 0.
    const Bad refused[] = {
        {0, 65, 0},                // beyond the end
        {60, 8, 0},                // beyond the end from an offset
        {65, 0, 0},                // offset beyond the end
        {0, 0, D3DLOCK_READONLY},  // read-only on a write-only buffer
        {0, 0, D3DLOCK_DISCARD | D3DLOCK_READONLY},
        {0, 0, 0x1},  // unknown flag
    };
    for (const Bad& b : refused) {
        EXPECT_EQ(dynamic->Lock(b.offset, b.size, &data, b.flags), D3DERR_INVALIDCALL) << b.offset << " " << b.size;
        // The pointer still held an address from the last good lock, so null here means that a
        // refused lock clears it and a caller cannot go on writing through the old one.
        EXPECT_EQ(data, nullptr);
    }
    // None of the refused locks may count as one, so Unlock has nothing to end.
    EXPECT_EQ(dynamic->Unlock(), D3DERR_INVALIDCALL);  // nothing locked
    dynamic->Release();

    IDirect3DIndexBuffer9* fixed = nullptr;
    // Discard and no-overwrite are for buffers made with D3DUSAGE_DYNAMIC. This one lies in the
    // default pool without that usage, and a lock without those two flags still works.
    ASSERT_EQ(device->CreateIndexBuffer(32, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &fixed), D3D_OK);
    EXPECT_EQ(fixed->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);      // not dynamic
    EXPECT_EQ(fixed->Lock(0, 0, &data, D3DLOCK_NOOVERWRITE), D3DERR_INVALIDCALL);  // not dynamic
    EXPECT_EQ(fixed->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK), D3D_OK);
    EXPECT_EQ(fixed->Unlock(), D3D_OK);
    fixed->Release();
}

TEST_F(D3D9Test, TextureLockRectGivesTheLevelsBytes) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(10, 6, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    // 10 pixels of 4 bytes each make a row of 40 bytes.
    EXPECT_EQ(whole.Pitch, 40);
    // Row 1, column 2: index 1 * 10 + 2 = 12, using the row length of 10 pixels just checked. This
    // is the upper left pixel of the rectangle locked below.
    static_cast<DWORD*>(whole.pBits)[1 * 10 + 2] = 0x12345678;
    // A level takes one lock at a time. The refusal must not disturb the first lock, which the
    // UnlockRect below still ends normally.
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    const RECT r = {2, 1, 5, 3};
    // The pointer stands at the rectangle's left and top, not at the level's start. For (2, 1)
    // that is 1 * 40 + 2 * 4 = 48 bytes in, where the marked pixel lies.
    ASSERT_EQ(texture->LockRect(0, &part, &r, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<DWORD*>(part.pBits), 0x12345678u);
    // A read-only lock does not carry writes back.
    *static_cast<DWORD*>(part.pBits) = 0;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // Locked again without the read-only flag, to see what the level really holds. The zero
    // written under the read-only lock must be gone and the marked pixel still there.
    ASSERT_EQ(texture->LockRect(0, &part, &r, 0), D3D_OK);
    EXPECT_EQ(*static_cast<DWORD*>(part.pBits), 0x12345678u);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // One rectangle is a pixel wider than the level, one is empty because left equals right, and
    // one starts at a negative column. Each is refused outright and not clipped to the level.
    const RECT outside[] = {{0, 0, 11, 6}, {3, 0, 3, 6}, {-1, 0, 4, 4}};
    for (const RECT& o : outside) EXPECT_EQ(texture->LockRect(0, &part, &o, 0), D3DERR_INVALIDCALL);
    // The texture was made with two levels, 0 and 1, so level 2 does not exist. Level 1 does, but
    // it is not locked, and unlocking it is refused as well.
    EXPECT_EQ(texture->LockRect(2, &part, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->UnlockRect(1), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(D3D9Test, BlockCompressedLevelsLockWholeBlocks) {
    IDirect3DTexture9* texture = nullptr;
    // DXT formats store blocks of 4 x 4 pixels, so the top level's sides must be multiples of 4.
    // The width of 10 is not.
    EXPECT_EQ(device->CreateTexture(10, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateTexture(16, 8, 0, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture), D3D_OK);
    // 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1. Only the top level has to fit whole blocks; the small
    // ones below it may have sides under 4.
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 64);  // 4 blocks of 16 bytes
    // Kept past the unlock only to measure a distance from it. This relies on the next lock of the
    // level giving the same storage again.
    BYTE* base = static_cast<BYTE*>(locked.pBits);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    const RECT block = {8, 4, 12, 8};
    ASSERT_EQ(texture->LockRect(0, &locked, &block, 0), D3D_OK);
    // Pixel (8, 4) starts the block in column 2 of block row 1: one row of 64 bytes plus two
    // blocks of 16 gives 96. The pitch counts a row of blocks, not a row of pixels.
    EXPECT_EQ(static_cast<BYTE*>(locked.pBits) - base, 64 + 2 * 16);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // It is 4 x 4 in size, but its left edge at 2 cuts through a block, and a lock must start and
    // end on block edges.
    const RECT unaligned = {2, 0, 6, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &unaligned, 0), D3DERR_INVALIDCALL);
    // The 2 x 1 level still holds one whole block.
    ASSERT_EQ(texture->LockRect(3, &locked, nullptr, 0), D3D_OK);
    // 16 >> 3 = 2 pixels wide. Rounded up to one block of 4, that still takes 16 bytes.
    EXPECT_EQ(locked.Pitch, 16);
    ASSERT_EQ(texture->UnlockRect(3), D3D_OK);
    texture->Release();
}

TEST_F(D3D9Test, DefaultPoolTexturesLockOnlyWhenDynamic) {
    IDirect3DTexture9* target = nullptr;
    IDirect3DTexture9* fixed = nullptr;
    IDirect3DTexture9* dynamic = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &fixed), D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic), D3D_OK);
    D3DLOCKED_RECT locked;
    // Even a read-only lock is refused on a render target, so its pixels cannot be read this way.
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    EXPECT_EQ(fixed->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    // The dynamic usage is the only difference between this texture and the fixed one above. It is
    // what allows the lock, and the discard flag with it.
    ASSERT_EQ(dynamic->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(dynamic->UnlockRect(0), D3D_OK);
    target->Release();
    fixed->Release();
    dynamic->Release();
}

TEST_F(D3D9Test, CreationChecksFollowTheCapabilitySet) {
    IDirect3DTexture9* texture = nullptr;
    struct Case {
        UINT w, h, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    };
    // Each refused row breaks a rule that a neighbouring row keeps. A render target must be in the
    // default pool, P8 passes only in the scratch pool, and a dynamic texture may not be managed.
    // 16 x 16 has at most five levels, so asking for 6 fails.
    const Case cases[] = {
        {256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_G16R16, D3DPOOL_DEFAULT, D3D_OK},
        {256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8, D3DPOOL_DEFAULT, D3D_OK},
        {16, 16, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24X8, D3DPOOL_DEFAULT, D3D_OK},
        {16, 16, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, D3D_OK},
        {16, 16, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, D3D_OK},
        {16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        {16, 16, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {16, 16, 1, 0, D3DFMT_P8, D3DPOOL_SCRATCH, D3D_OK},
        {8192, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device->CreateTexture(c.w, c.h, c.levels, c.usage, c.format, c.pool, &texture), c.expected)
            << c.w << "x" << c.h << " format " << c.format;
        // Released and cleared after each row, so the pointer tested here can only come from the
        // call just made and a texture is never released twice.
        if (texture) texture->Release();
        texture = nullptr;
    }
    IDirect3DVertexShader9* vs = nullptr;
    // A version and an end token form a complete function, so what is refused is shader support
    // and not the function's form.
    const DWORD vs_function[] = {D3DVS_VERSION(1, 1), 0x0000FFFF};
    EXPECT_EQ(device->CreateVertexShader(vs_function, sizeof vs_function, &vs),
              D3DERR_INVALIDCALL);  // no shaders in caps 1
}

// ---------------------------------------------------------------------------
// Reset and loss

TEST_F(D3D9Test, ResetFailsWhileDefaultPoolResourcesLive) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer),
              D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    // A size other than the device's present one, so that the back buffer's width can show later
    // whether a reset took effect.
    D3DPRESENT_PARAMETERS p = windowed_params(32, 32);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // A refused Reset is not without effect. The device now reports that it waits for a reset, and
    // stays so until one succeeds.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    buffer->Release();

    // A held back-buffer reference counts as well.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    back->Release();

    // A bound default-pool object without outside references does not.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, target), D3D_OK);
    // The outside count is now 0 and only the stage keeps the texture. Such an object the device
    // can let go by itself, so it does not block the Reset below.
    target->Release();

    // The buffer and the back-buffer reference are gone and only the managed texture is still held
    // from outside. Managed resources live through a reset, so nothing stands in its way.
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    back->Release();
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);  // reset unbinds
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    // The test did not touch the cull mode, so this only confirms that the state reads as its
    // default after a reset.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    managed->Release();
}

TEST_F(D3D9Test, InjectedLossFollowsTheCooperativeLevelSequence) {
    d3d_lose_device();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = windowed_params();
    // While the device is lost a reset is refused with the same code, and the attempt does not
    // move it on to the state where a reset is possible.
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);

    d3d_allow_reset();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present goes on answering "lost" although TestCooperativeLevel now says "not reset". A
    // caller that wants to know when to reset has to ask TestCooperativeLevel.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // A reset that fails keeps the device waiting for one that succeeds.
    d3d_inject_failure(D3DCall::Reset, D3DERR_OUTOFVIDEOMEMORY);
    // The injected failure is used up by this one call: the same Reset with the same parameters
    // succeeds two lines below.
    EXPECT_EQ(device->Reset(&p), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Calls that fail are counted too: one while lost, one while waiting for the reset and one
    // after it.
    EXPECT_EQ(d3d_call_count(D3DCall::Present), 3u);
}

TEST_F(D3D9Test, CreateDeviceLowersABackBufferCountItCannotGive) {
    d3d_set_max_back_buffers(2);
    D3DPRESENT_PARAMETERS p = windowed_params();
    p.BackBufferCount = 4;
    IDirect3DDevice9* second = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &second),
              D3DERR_INVALIDCALL);
    // The refused call writes the count it can give, 2 in place of 4, into the caller's structure.
    // The same structure then succeeds when passed again, which is how a caller is meant to retry.
    EXPECT_EQ(p.BackBufferCount, 2u);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &second), D3D_OK);
    D3DDEVICE_CREATION_PARAMETERS created;
    ASSERT_EQ(second->GetCreationParameters(&created), D3D_OK);
    EXPECT_EQ(created.BehaviorFlags, D3DCREATE_MIXED_VERTEXPROCESSING);
    EXPECT_EQ(second->Release(), 0u);

    // The behaviour flags must name one way of vertex processing. No flag at all and hardware
    // together with software are both refused.
    const DWORD flag_sets[] = {0, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    for (DWORD flags : flag_sets)
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, flags, &p, &second), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &second),
              D3DERR_NOTAVAILABLE);
}

// ---------------------------------------------------------------------------
// Injected failures and the call log

TEST_F(D3D9Test, InjectedFailuresHitTheCountedCalls) {
    // The last two arguments say how many calls to let pass and how many to fail after that. With
    // 1 and 1, the first texture is made, the second is refused and the third is made again.
    d3d_inject_failure(D3DCall::CreateTexture, D3DERR_OUTOFVIDEOMEMORY, 1, 1);
    IDirect3DTexture9* a = nullptr;
    IDirect3DTexture9* b = nullptr;
    IDirect3DTexture9* c = nullptr;
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a), D3D_OK);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &c), D3D_OK);

    // Nothing is let pass and two calls fail. The refused locks leave the level unlocked, so the
    // third attempt succeeds on the same level.
    d3d_inject_failure(D3DCall::Texture_LockRect, D3DERR_INVALIDCALL, 0, 2);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(a->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(a->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(a->LockRect(0, &locked, nullptr, 0), D3D_OK);
    a->UnlockRect(0);
    // The log counts calls, not successes: two textures were made, but the refused creation is in
    // the count of 3 as well.
    EXPECT_EQ(d3d_call_count(D3DCall::CreateTexture), 3u);
    EXPECT_EQ(d3d_call_count(D3DCall::Texture_LockRect), 3u);
    a->Release();
    c->Release();
}

TEST_F(D3D9Test, EveryStateCallIsCountedPerStateAndValue) {
    device->SetRenderState(D3DRS_ALPHAREF, 128);
    // The same value again on purpose. The layer must count a repeated call and not drop it, so a
    // caller's needless state changes can be seen in the counts.
    device->SetRenderState(D3DRS_ALPHAREF, 128);
    device->SetRenderState(D3DRS_ALPHAREF, 4);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Three calls for the alpha reference and one for the cull mode. The counts below split the
    // same calls by state and then by value: 3 is 2 with 128 and 1 with 4.
    EXPECT_EQ(d3d_call_count(D3DCall::SetRenderState), 4u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF), 3u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF, 128), 2u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF, 4), 1u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_ZENABLE), 0u);
    // The same state was set on stages 1 and 2, and each stage counts only its own call.
    EXPECT_EQ(d3d_stage_state_count(1, D3DTSS_COLOROP), 1u);
    EXPECT_EQ(d3d_stage_state_count(2, D3DTSS_COLOROP, D3DTOP_MODULATE), 1u);
    EXPECT_EQ(d3d_stage_state_count(2, D3DTSS_COLOROP, D3DTOP_ADD), 0u);
    EXPECT_EQ(d3d_sampler_state_count(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), 1u);

    DWORD value = 0;
    ASSERT_EQ(device->GetRenderState(D3DRS_ALPHAREF, &value), D3D_OK);
    EXPECT_EQ(value, 4u);
    // Out of range: no render state has the number 300, and the stages run from 0 to 7, so 8 is
    // the first that does not exist.
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);

    // Without a record of draws (a running program) only the counts by
    // state go on: a new value every frame would grow the log for ever.
    d3d_set_draw_history(0);
    // The total is read here and compared by difference, because the refused call with state 300
    // came after the last check and this part should not depend on whether it was counted.
    const unsigned render_calls = d3d_call_count(D3DCall::SetRenderState);
    device->SetRenderState(D3DRS_ALPHAREF, 5);
    EXPECT_EQ(d3d_call_count(D3DCall::SetRenderState), render_calls + 1);
    // Range checks must hold in this mode too, so that a refused call is refused whether or not
    // the log keeps values.
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(0), 1), D3DERR_INVALIDCALL);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    // One call from before and one from just now. The refused calls for stage 8 do not show up in
    // the count of stage 1.
    EXPECT_EQ(d3d_stage_state_count(1, D3DTSS_COLOROP), 2u);
    EXPECT_EQ(d3d_stage_state_count(1, D3DTSS_COLOROP, D3DTOP_ADD), 0u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF), 4u);
    // The count by state went from 3 to 4, but the value 5 left no record. In this mode a zero by
    // value does not mean that the call was never made.
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF, 5), 0u);
    EXPECT_EQ(d3d_sampler_state_count(0, D3DSAMP_MAGFILTER), 2u);
    EXPECT_EQ(d3d_sampler_state_count(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), 0u);
    d3d_set_draw_history(256);

    // Clears both kinds of record, the totals by call and the counts by state and value.
    d3d_reset_log();
    EXPECT_EQ(d3d_call_count(D3DCall::SetRenderState), 0u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF, 128), 0u);
}

TEST_F(D3D9Test, FreshDeviceHasTheDocumentedDefaults) {
    struct RS {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const RS defaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_LIGHTING, TRUE},           {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_FOGEND, 0x3F800000},       {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    };
    for (const RS& d : defaults) {
        DWORD value = 0;
        ASSERT_EQ(device->GetRenderState(d.state, &value), D3D_OK);
        EXPECT_EQ(value, d.value) << "render state " << d.state;
    }
    DWORD op = 0, index = 0;
    // Stage 0 modulates and stage 1 is disabled, so a fresh device uses a single texture stage.
    device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
    // By default each stage takes the texture coordinate set of its own number. Stage 5 is asked
    // because stage 0 could not tell this rule from a plain zero.
    device->GetTextureStageState(5, D3DTSS_TEXCOORDINDEX, &index);
    EXPECT_EQ(index, 5u);
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    // Nobody has set a viewport, so it covers the whole render target.
    EXPECT_EQ(vp.Width, 64u);
    EXPECT_EQ(vp.Height, 48u);

    D3DLIGHT9 light;
    // A light that was never set cannot be read. Enabling it, as below, is enough to create it,
    // and from then on the read succeeds.
    EXPECT_EQ(device->GetLight(0, &light), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);  // an unset light gets the default one
    ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Direction.z, 1.0f);
}

// ---------------------------------------------------------------------------
// The adapter

TEST_F(D3D9Test, AdapterReportsTheVersionedCapabilitySet) {
    D3DCAPS9 caps;
    // These caps are kept, not only checked: further down one field is changed and the whole set
    // is handed back, so everything else stays as the adapter reported it.
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion), 0u);
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion), 0u);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
    EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE);
    EXPECT_TRUE(caps.CursorCaps & D3DCURSORCAPS_COLOR);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
    EXPECT_EQ(caps.MaxUserClipPlanes, 6u);
    // The answer is in bytes; dividing by 1024 * 1024 compares whole megabytes.
    EXPECT_EQ(device->GetAvailableTextureMem() / (1024u * 1024u), 256u);

    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Vantrello Virtual Adapter");
    d3d_set_adapter_description("NVIDIA GeForce4 MX 440");
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "NVIDIA GeForce4 MX 440");

    // A test may ask for another set: shaders then become creatable (the
    // container itself: shader_program_test.cpp).
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    // The new set applies to the device that already exists. The shader calls below use it without
    // creating another one.
    d3d_set_caps(caps);
    // After the version comes a block whose header gives its length, 3, in the upper half. A walk
    // that skips those three values lands on the end token at index 5. The last value lies behind
    // the end token and is there to show that it is not taken as part of the function.
    const DWORD function[] = {D3DPS_VERSION(2, 0), 0x0003FFFE, 0x4C534C47, 1, 0x0A, 0x0000FFFF, 0xDEADBEEF};
    IDirect3DPixelShader9* shader = nullptr;
    // The buffer's size bounds the walk: cut before its end token, or with a
    // block claiming more than the buffer holds, the function is refused.
    IDirect3DPixelShader9* cut = nullptr;
    // 20 bytes hold five values, so the buffer stops just before the end token at index 5. The 2
    // bytes of the next call do not even hold the version.
    EXPECT_EQ(device->CreatePixelShader(function, 20, &cut), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreatePixelShader(function, 2, &cut), D3DERR_INVALIDCALL);
    // The same block, but its header now claims 0x7FFF values where only four follow. The walk has
    // to compare the claim with the buffer's size before it skips ahead.
    const DWORD overlong[] = {D3DPS_VERSION(2, 0), 0x7FFFFFFE, 0x4C534C47, 1, 0x0A, 0x0000FFFF};
    EXPECT_EQ(device->CreatePixelShader(overlong, sizeof overlong, &cut), D3DERR_INVALIDCALL);
    EXPECT_EQ(cut, nullptr);
    ASSERT_EQ(device->CreatePixelShader(function, sizeof function, &shader), D3D_OK);
    UINT size = 0;
    // With no buffer given, GetFunction only reports the size. It is 6 values of 4 bytes, 24,
    // although 28 bytes were passed in.
    ASSERT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    EXPECT_EQ(size, 24u);  // up to the end token
    // This function does have its end token, so the refusal comes from the version, which belongs
    // to the other kind of shader.
    const DWORD no_end[] = {D3DVS_VERSION(2, 0), 0x0000FFFF};
    IDirect3DPixelShader9* wrong = nullptr;
    EXPECT_EQ(device->CreatePixelShader(no_end, sizeof no_end, &wrong),
              D3DERR_INVALIDCALL);  // a vertex shader's version
    shader->Release();
}

TEST_F(D3D9Test, ModesAndFormatAnswers) {
    d3d_set_desktop_mode({1920, 1080, 60, D3DFMT_X8R8G8B8});
    ASSERT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 9u);
    // Modes are listed by display format, and a format with alpha is not one, so it has no modes
    // at all.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Height, 768u);
    EXPECT_EQ(mode.RefreshRate, 60u);
    // With nine modes the last index is 8, so 9 is one past the end.
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 9, &mode), D3DERR_INVALIDCALL);
    // A desktop of another size joins the modes in order.
    d3d_set_desktop_mode({1440, 900, 60, D3DFMT_X8R8G8B8});
    ASSERT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 10u);
    // The new mode stands at index 7, before larger ones, and is not added at the end. Index 2 and
    // the other smaller modes keep their places.
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 7, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1440u);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Height, 900u);

    struct Format {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    };
    // A format is judged for its use, not by itself. D3DOK_NOAUTOGEN in the last row is a success
    // code: the texture can be made, but its levels will not be generated.
    const Format formats[] = {
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A4R4G4B4, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24X8, D3D_OK},
        {D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
        {D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A32B32G32R32F, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_G32R32F, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_G16R16, D3D_OK},
        {0, D3DRTYPE_CUBETEXTURE, D3DFMT_DXT1, D3D_OK},
        {0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DOK_NOAUTOGEN},
    };
    for (const Format& f : formats)
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, f.usage, f.type, f.format), f.expected)
            << "format " << f.format << " usage " << f.usage;
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_INVALIDCALL);  // not a display format

    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3D_OK);
    // The back buffer must go with the display format. R5G6B5 fails under an X8R8G8B8 display, and
    // as a display format of its own it is not available either.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D24S8), D3D_OK);
    // The last argument has to be a depth format; here it is a colour format.
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
    DWORD levels = 0;
    EXPECT_EQ(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, FALSE, D3DMULTISAMPLE_NONMASKABLE, &levels),
        D3D_OK);
    // For the nonmaskable type this is the number of quality levels, so valid qualities run from 0
    // to 7.
    EXPECT_EQ(levels, 8u);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A16B16G16R16F, FALSE,
                                              D3DMULTISAMPLE_NONMASKABLE, &levels),
              D3DERR_NOTAVAILABLE);

    const D3DDISPLAYMODE only[] = {{1280, 1024, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 75, D3DFMT_X8R8G8B8}};
    // A list given by the test replaces the built-in one completely. The 1440 x 900 desktop set
    // above is not added to it, so the count is exactly 2. The two modes differ only in refresh
    // rate and still count separately.
    d3d_set_adapter_modes(only, 2);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.RefreshRate, 75u);
}

TEST_F(D3D9Test, GammaRampAndCursorReachTheBackend) {
    D3DGAMMARAMP ramp;
    device->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.green[255], 65535);  // identity before anyone sets one
    // Every channel gets i * 100, at most 25500, which fits a WORD and differs clearly from the
    // identity ramp.
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 100);
    device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
    D3DGAMMARAMP seen;
    // Read from the backend's side and not through the device, so it shows that the ramp was
    // passed on. Entry 10 must be 10 * 100 = 1000.
    ASSERT_TRUE(d3d_gamma_ramp(&seen));
    EXPECT_EQ(seen.blue[10], 1000);

    IDirect3DSurface9* image = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &image), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_NOSYSLOCK), D3D_OK);
    // Marks row 5, column 7. The pitch is in bytes and the pointer counts pixels of 4 bytes, so it
    // is divided by 4.
    static_cast<DWORD*>(locked.pBits)[5 * (locked.Pitch / 4) + 7] = 0xFF00FF00;
    EXPECT_EQ(device->SetCursorProperties(1, 2, image), D3DERR_INVALIDCALL);  // still locked
    image->UnlockRect();
    // Columns of a 32 pixel image run from 0 to 31, so a hot spot at 32 is just outside.
    EXPECT_EQ(device->SetCursorProperties(32, 2, image), D3DERR_INVALIDCALL);  // hot spot outside
    ASSERT_EQ(device->SetCursorProperties(1, 2, image), D3D_OK);
    device->SetCursorPosition(100, 50, D3DCURSOR_IMMEDIATE_UPDATE);
    // ShowCursor returns whether the cursor was visible before the call: hidden at first, then
    // shown by the first call.
    EXPECT_EQ(device->ShowCursor(TRUE), FALSE);
    EXPECT_EQ(device->ShowCursor(TRUE), TRUE);
    CursorState cursor;
    ASSERT_TRUE(d3d_cursor_state(&cursor));
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.x, 100);
    EXPECT_EQ(cursor.hot_y, 2u);
    ASSERT_EQ(cursor.pixels.size(), 32u * 32u);
    // The backend's copy is packed at 32 pixels a row whatever the surface's pitch was, so the
    // marked pixel is at 5 * 32 + 7 = 167.
    EXPECT_EQ(cursor.pixels[5 * 32 + 7], 0xFF00FF00u);
    image->Release();
}

// ---------------------------------------------------------------------------
// Result names

TEST(D3D9ErrorName, NamesKnownCodesAndHexForTheRest) {
    struct Case {
        HRESULT code;
        const char* name;
    };
    // Codes without a name come out as lower-case hex digits with no prefix and no leading zeros,
    // so 0x12345 gives "12345". The cast is needed because HRESULT is signed and these codes have
    // the top bit set.
    const Case cases[] = {
        {D3D_OK, "S_OK"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_FAIL, "E_FAIL"},
        {static_cast<HRESULT>(0x88760B59u), "D3DXERR_INVALIDDATA"},
        {static_cast<HRESULT>(0x8876DEADu), "8876dead"},
        {0x12345, "12345"},
        {static_cast<HRESULT>(0xFFFFFFFFu), "ffffffff"},
    };
    for (const Case& c : cases) EXPECT_STREQ(d3d_error_name(c.code), c.name);
    // One buffer, overwritten by the next call.
    const char* first = d3d_error_name(D3DERR_INVALIDCALL);
    // Called only to overwrite the buffer. The pointer kept from the first call then reads
    // "E_FAIL", so known names go through the shared buffer too, and a caller that needs two names
    // at once must copy the first.
    d3d_error_name(E_FAIL);
    EXPECT_STREQ(first, "E_FAIL");
}

}  // namespace
