#pragma once
// The utility library's texture side: creating textures with the device's
// requirements applied, loading them from DDS, TGA, BMP and JPEG files or
// memory, and saving a surface as a BMP file. The maths live in
// d3dx9math.h.
//
// Loading rules (kept the same everywhere so that texture coordinates can
// be worked out from the file):
// - DDS data are copied as stored: DXT1-5 stay compressed, the size is the
//   file's, the levels are the file's (the header's mip count, 1 when it is
//   0); a cube map needs all six faces. More levels than the file holds are
//   built by box filtering, except for compressed formats, which keep the
//   file's levels.
// - TGA, BMP and JPEG get a full mip chain unless a level count is given.
//   With the size left to D3DX_DEFAULT the texture is the image size rounded
//   up to powers of two and the image keeps its pixels one to one at the top
//   left, its last column and row repeated into the rest; an explicit size
//   scales the image (point or bilinear by the filter).
// - A cube map loaded from a flat image shows the image, scaled to the edge,
//   on all six faces.
// - The format asked for (D3DFMT_UNKNOWN: the file's own) is replaced by the
//   nearest one the device takes, as D3DXCheckTextureRequirements does.
// - A file that cannot be read, or whose data are damaged or truncated,
//   answers D3DXERR_INVALIDDATA.
#include "platform/d3d9.h"
#include "platform/d3dx9math.h"

constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);
constexpr UINT D3DX_DEFAULT_NONPOW2 = static_cast<UINT>(-2);
constexpr UINT D3DX_FROM_FILE = static_cast<UINT>(-3);
constexpr D3DFORMAT D3DFMT_FROM_FILE = static_cast<D3DFORMAT>(static_cast<DWORD>(-3));

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR_U = 1u << 16;
constexpr DWORD D3DX_FILTER_MIRROR_V = 1u << 17;
constexpr DWORD D3DX_FILTER_MIRROR_W = 1u << 18;
constexpr DWORD D3DX_FILTER_MIRROR = 7u << 16;
constexpr DWORD D3DX_FILTER_DITHER = 1u << 19;

// Result codes of the library (published values).
constexpr HRESULT D3DXERR_CANNOTMODIFYINDEXBUFFER = MAKE_D3DHRESULT(2900);
constexpr HRESULT D3DXERR_INVALIDMESH = MAKE_D3DHRESULT(2901);
constexpr HRESULT D3DXERR_CANNOTATTRSORT = MAKE_D3DHRESULT(2902);
constexpr HRESULT D3DXERR_SKINNINGNOTSUPPORTED = MAKE_D3DHRESULT(2903);
constexpr HRESULT D3DXERR_TOOMANYINFLUENCES = MAKE_D3DHRESULT(2904);
constexpr HRESULT D3DXERR_INVALIDDATA = MAKE_D3DHRESULT(2905);
constexpr HRESULT D3DXERR_LOADEDMESHHASNODATA = MAKE_D3DHRESULT(2906);
constexpr HRESULT D3DXERR_DUPLICATENAMEDFRAGMENT = MAKE_D3DHRESULT(2907);
constexpr HRESULT D3DXERR_CANNOTREMOVELASTITEM = MAKE_D3DHRESULT(2908);

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

// What a file holds, as read (before any size or format change).
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Adjusts a texture description to what the device can create: a size of 0
// or D3DX_DEFAULT becomes the other side, or 256; sizes are rounded up to
// powers of two when the device needs them (multiples of 4 for DXT) and cut
// to its maximum; a level count of 0 or D3DX_DEFAULT (or too many) becomes
// the full chain; a format the device does not take for this usage is
// replaced by the nearest one it does (D3DFMT_UNKNOWN: A8R8G8B8).
// D3DERR_NOTAVAILABLE when no format fits. Null pointers are left alone.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage,
                                     D3DFORMAT* format, D3DPOOL pool);

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture);

// Paths are in the system's form (backslashes, any letter case). The plain
// forms are the Ex forms with every size, level count and filter
// D3DX_DEFAULT, usage 0, D3DFMT_UNKNOWN, the managed pool and no colour key.
// A non-zero colour key makes matching pixels transparent black.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT width, UINT height, UINT levels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                     D3DCOLOR color_key, D3DXIMAGE_INFO* source_info, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mip_filter, D3DCOLOR color_key,
                                            D3DXIMAGE_INFO* source_info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);

namespace plat {
// Which pixels of the texture's top level have alpha in the level's own
// format (in a format without alpha, or a compressed one, every pixel):
// mask[y * pitch + x] is 1 or 0 for each pixel of the level. A picture file
// not decoded yet is read for this alone and stays undecoded, so a font can
// measure its glyphs without the texture's pixels being made.
// D3DERR_INVALIDCALL without a texture or mask, or when pitch is narrower
// than the level; else what locking the level answers.
HRESULT texture_alpha_mask(IDirect3DTexture9* texture, BYTE* mask, UINT pitch);
}  // namespace plat

HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT edge, UINT levels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                         D3DCOLOR color_key, D3DXIMAGE_INFO* source_info, PALETTEENTRY* palette,
                                         IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                              IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT edge,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                DWORD mip_filter, D3DCOLOR color_key, D3DXIMAGE_INFO* source_info,
                                                PALETTEENTRY* palette, IDirect3DCubeTexture9** texture);

// Writes the surface (or the rectangle of it) as a 24-bit BMP file, bottom-up,
// without a palette. D3DXIFF_BMP (or D3DXIFF_DIB) only; a surface whose
// format cannot be read as colour answers D3DERR_NOTAVAILABLE, a file that
// cannot be written E_FAIL (no partial file is left behind).
HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY* palette, const RECT* rect);
