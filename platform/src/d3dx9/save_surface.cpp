// Surfaces written as BMP files.
#include <string>
#include <vector>

#include "image_codec.h"
#include "platform/d3dx9.h"
#include "platform/files.h"

namespace {

// Low byte first, as BMP requires, whatever the host's byte order: 54 becomes 36 00.
void put16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// File and info headers of a 24-bit bottom-up BI_RGB bitmap.
std::string bmp_headers(std::uint32_t width, std::uint32_t height, std::uint32_t data_size) {
    std::string out = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header. It also serves below as the
    // offset of the pixel data, so the pixels must follow directly.
    put32(out, 54 + data_size);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, data_size);
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    return out;
}

// Copies the surface's bytes out. A surface that cannot be locked (a render
// target, a multisampled one) is first copied into a plain surface that can.
HRESULT read_surface(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, std::vector<std::uint8_t>& out,
                     size_t& pitch) {
    IDirect3DSurface9* source = surface;
    IDirect3DSurface9* copy = nullptr;
    D3DLOCKED_RECT locked{};
    // `hr` is kept, since this first error is what the caller gets if not even the device can be
    // reached.
    HRESULT hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) {
        IDirect3DDevice9* device = nullptr;
        if (FAILED(surface->GetDevice(&device))) return hr;
        // StretchRect needs both surfaces in the default pool, hence D3DPOOL_DEFAULT for the copy.
        HRESULT made =
            device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_DEFAULT, &copy, nullptr);
        if (SUCCEEDED(made)) made = device->StretchRect(surface, nullptr, copy, nullptr, D3DTEXF_NONE);
        // GetDevice added a reference; dropping it before `made` is tested covers success and
        // failure alike.
        device->Release();
        if (SUCCEEDED(made)) made = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(made)) {
            if (copy) copy->Release();
            return made;
        }
        source = copy;
    }
    // The last row need not be padded out to the pitch.
    const size_t row = size_t(desc.Width) * (plat::d3dx::format_bits(desc.Format) / 8);
    HRESULT result = D3DERR_INVALIDCALL;
    // The height test also protects `desc.Height - 1` below, which is unsigned and would wrap at
    // zero.
    if (locked.pBits && locked.Pitch > 0 && size_t(locked.Pitch) >= row && desc.Height > 0) {
        pitch = size_t(locked.Pitch);
        const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
        // With 10 rows, a pitch of 256 and a row of 200 bytes, this copies 9 * 256 + 200 = 2504
        // bytes. `pitch` goes back to the caller, which needs it to find a row in `out`.
        out.assign(bits, bits + pitch * (desc.Height - 1) + row);
        result = D3D_OK;
    }
    // `source` is whichever surface was locked, and it is unlocked before the copy is released.
    source->UnlockRect();
    if (copy) copy->Release();
    return result;
}

}  // namespace

HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY*, const RECT* rect) {
    using namespace plat::d3dx;
    if (!path || !surface) return D3DERR_INVALIDCALL;
    if (format != D3DXIFF_BMP && format != D3DXIFF_DIB) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    // Checked before any reading: unpack_pixel returns 0 for other formats, which would save as a
    // black picture.
    if (!can_convert(desc.Format)) return D3DERR_NOTAVAILABLE;

    RECT area{0, 0, LONG(desc.Width), LONG(desc.Height)};
    if (rect) {
        // An empty or reversed rectangle is refused as well as one outside the surface; the
        // unsigned sizes and source offsets below rely on this.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > LONG(desc.Width) || rect->bottom > LONG(desc.Height))
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    const std::uint32_t width = std::uint32_t(area.right - area.left), height = std::uint32_t(area.bottom - area.top);
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    const std::uint32_t row = (width * 3 + 3) & ~3u;
    const size_t pixel = format_bits(desc.Format) / 8;

    std::vector<std::uint8_t> pixels;
    size_t pitch = 0;
    hr = read_surface(surface, desc, pixels, pitch);
    if (FAILED(hr)) return hr;

    std::string file = bmp_headers(width, height, row * height);
    file.reserve(file.size() + size_t(row) * height);
    for (std::uint32_t i = 0; i < height; i++) {
        // Bottom row first: with area.bottom at 100, i = 0 reads row 99.
        const std::uint32_t y = std::uint32_t(area.bottom) - 1 - i;
        const std::uint8_t* src = pixels.data() + size_t(y) * pitch + size_t(area.left) * pixel;
        const size_t start = file.size();
        for (std::uint32_t x = 0; x < width; x++) {
            // Any convertible format arrives here as 0xAARRGGBB; it is stored as blue, green, red,
            // and alpha is dropped.
            const std::uint32_t argb = unpack_pixel(desc.Format, src + size_t(x) * pixel);
            file.push_back(char(argb & 0xFF));
            file.push_back(char((argb >> 8) & 0xFF));
            file.push_back(char((argb >> 16) & 0xFF));
        }
        // Fills up to `row` bytes counted from `start`, which is one zero byte for the 5-pixel
        // row.
        file.append(start + row - file.size(), '\0');
    }

    // Opened only once the whole image is in memory, so a failure to read the surface does not
    // touch the disk.
    const plat::FileHandle h = plat::open_file(path, plat::FileMode::create);
    if (h == plat::INVALID_HANDLE_VALUE) return E_FAIL;
    const bool written = plat::write_file(h, file.data(), std::uint32_t(file.size()));
    plat::close_file(h);
    if (!written) {
        // Removes a partly written file, after its handle has been closed.
        plat::delete_file(path);
        return E_FAIL;
    }
    return D3D_OK;
}
