/*
 * Turns a Direct3D result code into readable text. The lookup casts the signed HRESULT to DWORD,
 * compares it with a constant table of codes, and falls back to hexadecimal digits when nothing
 * matches. Either way the text ends up in one shared static buffer, so a caller that wants to keep
 * a result must copy it before the next call.
 */
#include <cstdio>
#include <cstring>

#include "platform/d3d9.h"

namespace plat {
namespace {

// Codes are held unsigned, so failure values with the top bit set compare directly with the cast
// result.
struct ResultName {
    DWORD code;
    const char* name;
};

// D3DX codes live in the same facility as the Direct3D ones.
constexpr DWORD d3dx(DWORD code) { return 0x88760000u | code; }

// Order matters only if two entries share a code, because the search lets the later one win. The
// helper ORs the decimal number into the low bits: d3dx(2900) is 0x88760000 | 0xB54, or
// 0x88760B54.
const ResultName result_names[] = {
    {0x00000000u, "S_OK"},
    {0x00000001u, "S_FALSE"},
    {0x80004001u, "E_NOTIMPL"},
    {0x80004002u, "E_NOINTERFACE"},
    {0x80004003u, "E_POINTER"},
    {0x80004004u, "E_ABORT"},
    {0x80004005u, "E_FAIL"},
    {0x8000FFFFu, "E_UNEXPECTED"},
    {0x80070005u, "E_ACCESSDENIED"},
    {0x80070006u, "E_HANDLE"},
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {static_cast<DWORD>(D3DOK_NOAUTOGEN), "D3DOK_NOAUTOGEN"},
    {static_cast<DWORD>(D3DERR_WRONGTEXTUREFORMAT), "D3DERR_WRONGTEXTUREFORMAT"},
    {static_cast<DWORD>(D3DERR_UNSUPPORTEDCOLOROPERATION), "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {static_cast<DWORD>(D3DERR_UNSUPPORTEDCOLORARG), "D3DERR_UNSUPPORTEDCOLORARG"},
    {static_cast<DWORD>(D3DERR_UNSUPPORTEDALPHAOPERATION), "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {static_cast<DWORD>(D3DERR_UNSUPPORTEDALPHAARG), "D3DERR_UNSUPPORTEDALPHAARG"},
    {static_cast<DWORD>(D3DERR_TOOMANYOPERATIONS), "D3DERR_TOOMANYOPERATIONS"},
    {static_cast<DWORD>(D3DERR_CONFLICTINGTEXTUREFILTER), "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {static_cast<DWORD>(D3DERR_UNSUPPORTEDFACTORVALUE), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {static_cast<DWORD>(D3DERR_CONFLICTINGRENDERSTATE), "D3DERR_CONFLICTINGRENDERSTATE"},
    {static_cast<DWORD>(D3DERR_UNSUPPORTEDTEXTUREFILTER), "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {static_cast<DWORD>(D3DERR_CONFLICTINGTEXTUREPALETTE), "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {static_cast<DWORD>(D3DERR_DRIVERINTERNALERROR), "D3DERR_DRIVERINTERNALERROR"},
    {static_cast<DWORD>(D3DERR_NOTFOUND), "D3DERR_NOTFOUND"},
    {static_cast<DWORD>(D3DERR_MOREDATA), "D3DERR_MOREDATA"},
    {static_cast<DWORD>(D3DERR_DEVICELOST), "D3DERR_DEVICELOST"},
    {static_cast<DWORD>(D3DERR_DEVICENOTRESET), "D3DERR_DEVICENOTRESET"},
    {static_cast<DWORD>(D3DERR_NOTAVAILABLE), "D3DERR_NOTAVAILABLE"},
    {static_cast<DWORD>(D3DERR_OUTOFVIDEOMEMORY), "D3DERR_OUTOFVIDEOMEMORY"},
    {static_cast<DWORD>(D3DERR_INVALIDDEVICE), "D3DERR_INVALIDDEVICE"},
    {static_cast<DWORD>(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL"},
    {static_cast<DWORD>(D3DERR_DRIVERINVALIDCALL), "D3DERR_DRIVERINVALIDCALL"},
    {static_cast<DWORD>(D3DERR_WASSTILLDRAWING), "D3DERR_WASSTILLDRAWING"},
    {d3dx(2900), "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
    {d3dx(2901), "D3DXERR_INVALIDMESH"},
    {d3dx(2902), "D3DXERR_CANNOTATTRSORT"},
    {d3dx(2903), "D3DXERR_SKINNINGNOTSUPPORTED"},
    {d3dx(2904), "D3DXERR_TOOMANYINFLUENCES"},
    {d3dx(2905), "D3DXERR_INVALIDDATA"},
    {d3dx(2906), "D3DXERR_LOADEDMESHASNODATA"},
    {d3dx(2907), "D3DXERR_DUPLICATENAMEDFRAGMENT"},
    {d3dx(2908), "D3DXERR_CANNOTREMOVELASTITEM"},
};

// Longest text kept, not counting the terminator; the buffer has one extra byte for it.
constexpr std::size_t NAME_LIMIT = 80;
char name_buffer[NAME_LIMIT + 1];

}  // namespace

// Never returns null. The pointer refers to static storage, so it must not be freed.
const char* d3d_error_name(HRESULT result) {
    const DWORD code = static_cast<DWORD>(result);
    const char* name = nullptr;
    // The scan runs through the whole table without stopping at a match.
    for (const ResultName& entry : result_names)
        if (entry.code == code) name = entry.name;
    if (name) {
        // strncpy adds no terminator when the source fills the limit, so the last byte is set by
        // hand.
        std::strncpy(name_buffer, name, NAME_LIMIT);
        name_buffer[NAME_LIMIT] = '\0';
    } else {
        // Prints lowercase digits with no prefix or padding, so an unlisted code 2 gives "2". The
        // cast matches what %x expects, since DWORD is an unsigned long on Windows.
        std::snprintf(name_buffer, sizeof name_buffer, "%x", static_cast<unsigned>(code));
    }
    return name_buffer;
}

}  // namespace plat
