// Textures and cube textures from image files in memory or on disk.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../d3d9/deferred_pixels.h"
#include "image_codec.h"
#include "platform/d3dx9.h"
#include "platform/files.h"
#include "requirements.h"

namespace plat::d3dx {
namespace {

// A decoded file.
struct Source {
    FileKind kind = FileKind::tga;
    DdsImage dds;
    Picture picture;
    UINT width = 0, height = 0, levels = 1;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool cube = false;
    // Only one face is made from `picture`: it may be moved out, not copied.
    bool single_use = false;

    bool is_dds() const { return kind == FileKind::dds; }
};

HRESULT decode(const void* data, UINT size, Source& src) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    src.kind = detect_file_kind(bytes, size);
    bool ok = false;
    switch (src.kind) {
    case FileKind::dds:
        ok = parse_dds(bytes, size, src.dds);
        if (ok) {
            src.width = src.dds.width, src.height = src.dds.height, src.levels = src.dds.levels;
            src.format = src.dds.format, src.cube = src.dds.cube;
        }
        break;
    case FileKind::bmp: ok = decode_bmp(bytes, size, src.picture); break;
    case FileKind::jpeg: ok = decode_jpeg(bytes, size, src.picture); break;
    case FileKind::tga: ok = decode_tga(bytes, size, src.picture); break;
    }
    if (!ok) return D3DXERR_INVALIDDATA;
    if (!src.is_dds()) {
        src.width = src.picture.width, src.height = src.picture.height;
        src.format = src.picture.format;
    }
    return D3D_OK;
}

void describe(const Source& src, D3DXIMAGE_INFO* info) {
    if (!info) return;
    info->Width = src.width;
    info->Height = src.height;
    info->Depth = 1;
    info->MipLevels = src.levels;
    info->Format = src.format;
    info->ResourceType = src.cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    switch (src.kind) {
    case FileKind::dds: info->ImageFileFormat = D3DXIFF_DDS; break;
    case FileKind::bmp: info->ImageFileFormat = D3DXIFF_BMP; break;
    case FileKind::jpeg: info->ImageFileFormat = D3DXIFF_JPG; break;
    case FileKind::tga: info->ImageFileFormat = D3DXIFF_TGA; break;
    }
}

// One face of a texture or cube texture, level by level: locked through the
// device, or the levels' bytes written in place when the texture asks for
// pixels it was promised (`direct`).
struct Target {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    D3DCUBEMAP_FACES face = D3DCUBEMAP_FACE_POSITIVE_X;
    const LevelBytes* direct = nullptr;

    HRESULT lock(UINT level, D3DLOCKED_RECT* locked) const {
        if (direct) {
            locked->pBits = direct[level].bits;
            locked->Pitch = INT(direct[level].pitch);
            return D3D_OK;
        }
        return texture ? texture->LockRect(level, locked, nullptr, 0) : cube->LockRect(face, level, locked, nullptr, 0);
    }
    void unlock(UINT level) const {
        if (direct)
            return;
        else if (texture)
            texture->UnlockRect(level);
        else
            cube->UnlockRect(face, level);
    }
};

// Fills `rows` rows of `row_size` bytes of the locked level, each through
// `write_row(y, row)`.
template <class WriteRow>
HRESULT write_rows(const Target& target, UINT level, size_t row_size, UINT rows, WriteRow write_row) {
    D3DLOCKED_RECT locked{};
    HRESULT hr = target.lock(level, &locked);
    if (FAILED(hr)) return hr;
    if (!locked.pBits || locked.Pitch < 0 || size_t(locked.Pitch) < row_size) {
        target.unlock(level);
        return D3DERR_INVALIDCALL;
    }
    auto* dst = static_cast<std::uint8_t*>(locked.pBits);
    for (UINT y = 0; y < rows; y++) write_row(y, dst + size_t(y) * size_t(locked.Pitch));
    target.unlock(level);
    return D3D_OK;
}

// Copies `rows` rows of `row_size` bytes into the locked level.
HRESULT store_rows(const Target& target, UINT level, size_t row_size, UINT rows, const std::uint8_t* src) {
    return write_rows(target, level, row_size, rows,
                      [&](UINT y, std::uint8_t* row) { std::memcpy(row, src + size_t(y) * row_size, row_size); });
}

// Packs the picture's rows straight into the locked level.
HRESULT store_picture(const Target& target, UINT level, D3DFORMAT format, const Picture& pic) {
    const size_t row_size = size_t(pic.width) * (format_bits(format) / 8);
    return write_rows(target, level, row_size, pic.height, [&](UINT y, std::uint8_t* row) {
        pack_pixels(format, &pic.argb[size_t(y) * pic.width], pic.width, row);
    });
}

Picture unpack_level(D3DFORMAT format, UINT width, UINT height, const std::uint8_t* bytes) {
    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.format = format;
    pic.argb.resize(size_t(width) * height);
    const size_t pixel = format_bits(format) / 8;
    for (size_t i = 0; i < pic.argb.size(); i++) pic.argb[i] = unpack_pixel(format, bytes + i * pixel);
    return pic;
}

std::uint32_t channel(std::uint32_t c, int shift) { return (c >> shift) & 0xFF; }

std::uint32_t bilinear(const Picture& src, float fx, float fy) {
    fx = std::clamp(fx, 0.0f, float(src.width - 1));
    fy = std::clamp(fy, 0.0f, float(src.height - 1));
    const UINT x0 = UINT(fx), y0 = UINT(fy);
    const UINT x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
    const float tx = fx - float(x0), ty = fy - float(y0);
    const std::uint32_t c00 = src.at(x0, y0), c10 = src.at(x1, y0), c01 = src.at(x0, y1), c11 = src.at(x1, y1);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float top = float(channel(c00, shift)) * (1 - tx) + float(channel(c10, shift)) * tx;
        const float bottom = float(channel(c01, shift)) * (1 - tx) + float(channel(c11, shift)) * tx;
        out |= std::uint32_t(top * (1 - ty) + bottom * ty + 0.5f) << shift;
    }
    return out;
}

// The picture brought to width x height: `keep_pixels` places it one to one
// at the top left and repeats its last column and row (when it fits);
// otherwise it is scaled by the filter, or with D3DX_FILTER_NONE cropped or
// surrounded by transparent black.
Picture fit(const Picture& src, UINT width, UINT height, bool keep_pixels, DWORD filter) {
    if (src.width == width && src.height == height) return src;
    Picture out;
    out.width = width;
    out.height = height;
    out.format = src.format;
    out.argb.resize(size_t(width) * height);
    const DWORD kind = filter & 0xFFFF;
    if (keep_pixels && width >= src.width && height >= src.height) {
        // Row by row: the source row, then its last pixel repeated; the rows
        // below the source repeat its last row.
        for (UINT y = 0; y < height; y++) {
            const std::uint32_t* from = &src.argb[size_t(std::min(y, src.height - 1)) * src.width];
            std::uint32_t* row = &out.argb[size_t(y) * width];
            std::copy_n(from, src.width, row);
            std::fill(row + src.width, row + width, from[src.width - 1]);
        }
    } else if (kind == D3DX_FILTER_NONE) {
        for (UINT y = 0; y < height; y++)
            for (UINT x = 0; x < width; x++)
                out.argb[size_t(y) * width + x] = (x < src.width && y < src.height) ? src.at(x, y) : 0;
    } else {
        const float sx = float(src.width) / float(width), sy = float(src.height) / float(height);
        for (UINT y = 0; y < height; y++)
            for (UINT x = 0; x < width; x++) {
                const float fx = (float(x) + 0.5f) * sx - 0.5f, fy = (float(y) + 0.5f) * sy - 0.5f;
                out.argb[size_t(y) * width + x] =
                    kind == D3DX_FILTER_POINT
                        ? src.at(std::min(UINT(fx + 0.5f), src.width - 1), std::min(UINT(fy + 0.5f), src.height - 1))
                        : bilinear(src, fx, fy);
            }
    }
    return out;
}

// Each 8-bit channel of four pixels averaged, rounding halves up: two
// channels at a time in 16-bit lanes, where four sums cannot overflow.
std::uint32_t average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    constexpr std::uint32_t kLanes = 0x00FF00FF, kHalf = 0x00020002;
    const std::uint32_t even = ((a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + kHalf) >> 2;
    const std::uint32_t odd =
        (((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + kHalf) >> 2;
    return (even & kLanes) | (odd & kLanes) << 8;
}

// The next mip level: the average of each 2 x 2 block, or its first pixel
// with the point filter.
Picture half(const Picture& src, DWORD mip_filter) {
    Picture out;
    out.width = std::max(1u, src.width / 2);
    out.height = std::max(1u, src.height / 2);
    out.format = src.format;
    out.argb.resize(size_t(out.width) * out.height);
    const bool point = (mip_filter & 0xFFFF) == D3DX_FILTER_POINT;
    for (UINT y = 0; y < out.height; y++) {
        const UINT y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
        const std::uint32_t* top = &src.argb[size_t(y0) * src.width];
        const std::uint32_t* bottom = &src.argb[size_t(y1) * src.width];
        std::uint32_t* row = &out.argb[size_t(y) * out.width];
        for (UINT x = 0; x < out.width; x++) {
            const UINT x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
            row[x] = point ? top[x0] : average4(top[x0], top[x1], bottom[x0], bottom[x1]);
        }
    }
    return out;
}

// Level 0 from `base`, the levels below by filtering each from the one above.
HRESULT store_chain(const Target& target, D3DFORMAT format, Picture level, UINT first, UINT levels, DWORD mip_filter) {
    for (UINT i = first; i < levels; i++) {
        if (i > first) {
            if ((mip_filter & 0xFFFF) == D3DX_FILTER_NONE) break;
            level = half(level, mip_filter);
        }
        HRESULT hr = store_picture(target, i, format, level);
        if (FAILED(hr)) return hr;
    }
    return D3D_OK;
}

void apply_color_key(Picture& pic, D3DCOLOR key) {
    if (key == 0) return;
    for (std::uint32_t& c : pic.argb)
        if (c == key) c = 0;
}

// The source's flat image as 0xAARRGGBB (face 0 of a DDS), or false when its
// format cannot be converted.
bool flat_picture(Source& src, D3DCOLOR key, Picture& out) {
    if (src.is_dds()) {
        if (!can_convert(src.format)) return false;
        out = unpack_level(src.format, src.width, src.height, src.dds.level_data(0, 0));
    } else if (src.single_use) {
        out = std::move(src.picture);
    } else {
        out = src.picture;
    }
    apply_color_key(out, key);
    return true;
}

// Fills one face: the file's own levels copied when `raw`, the rest built.
HRESULT fill_face(const Target& target, Source& src, UINT face, bool raw, D3DFORMAT format, UINT width, UINT height,
                  UINT levels, bool keep_pixels, DWORD filter, DWORD mip_filter, D3DCOLOR key) {
    if (raw) {
        const UINT copied = std::min(levels, src.levels);
        UINT w = width, h = height;
        for (UINT i = 0; i < copied; i++) {
            HRESULT hr = store_rows(target, i, row_bytes(format, w), row_count(format, h), src.dds.level_data(face, i));
            if (FAILED(hr)) return hr;
            if (i + 1 < copied) w = std::max(1u, w / 2), h = std::max(1u, h / 2);
        }
        if (copied == levels) return D3D_OK;
        const Picture last = unpack_level(format, w, h, src.dds.level_data(face, copied - 1));
        return store_chain(target, format, half(last, mip_filter), copied, levels, mip_filter);
    }
    Picture base;
    if (!flat_picture(src, key, base)) return D3DERR_NOTAVAILABLE;
    // A picture of the right size goes in as it is, not through a copy.
    if (base.width == width && base.height == height)
        return store_chain(target, format, std::move(base), 0, levels, mip_filter);
    return store_chain(target, format, fit(base, width, height, keep_pixels, filter), 0, levels, mip_filter);
}

UINT size_from(UINT requested, UINT file_size, bool round_up) {
    if (requested == 0 || requested == D3DX_DEFAULT) return round_up ? pow2_at_least(file_size) : file_size;
    if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return file_size;
    return requested;
}

bool size_from_file(UINT requested) {
    return requested == 0 || requested == D3DX_DEFAULT || requested == D3DX_DEFAULT_NONPOW2 ||
           requested == D3DX_FROM_FILE;
}

// Whether the file's level data can go in unchanged, and the level count
// that then has to be used: compressed and unconvertible data cannot get
// more levels than the file has.
bool plan_raw(const Source& src, D3DFORMAT format, UINT width, UINT height, UINT& levels) {
    const bool raw = src.is_dds() && format == src.format && width == src.width && height == src.height;
    if (raw && !can_convert(format)) levels = std::min(levels, src.levels);
    return raw;
}

// A TGA file's size and format when decoding it later is sure to succeed.
bool probe(const void* data, UINT size, Source& src) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (detect_file_kind(bytes, size) != FileKind::tga || !probe_tga(bytes, size, src.picture)) return false;
    src.kind = FileKind::tga;
    src.width = src.picture.width, src.height = src.picture.height;
    src.format = src.picture.format;
    return true;
}

// Which decoded pixels keep alpha once packed into `format` (all of them in a
// format without alpha), the colour key's pixels made transparent first.
AlphaTest alpha_test(D3DFORMAT format, D3DCOLOR key) {
    AlphaTest test;
    test.key = key;
    std::uint8_t packed[16];
    for (std::uint32_t a = 0; a < 256; a++) {
        pack_pixel(format, a << 24, packed);
        test.by_alpha[a] = unpack_pixel(format, packed) >> 24 != 0;
    }
    return test;
}

// A file's fingerprint: its bytes read a word at a time (a cheap check that
// a file read again is the one the texture was planned from).
std::uint64_t fingerprint(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < size; i++) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

// How a texture's levels are made from a picture file, kept until they are
// asked for. The top level comes alone (what a lock of it needs); the
// smaller ones all at once, from the same picture, so that every level is
// what an immediate load would have made. A picture read from a file on
// disk keeps no copy of its bytes meanwhile but the file's name and
// fingerprint, and reads it again when it is first needed: a run that never
// draws a texture (a headless one, or a decor never shown) holds none of its
// bytes. A file changed or gone since leaves the levels as they are (zero),
// said on the error stream.
class DeferredPicture final : public DeferredPixels {
public:
    struct Plan {
        D3DFORMAT format;
        UINT width, height, levels;
        bool keep_pixels;
        DWORD filter, mip_filter;
        D3DCOLOR key;
    };
    DeferredPicture(const char* path, const void* data, UINT size, const Plan& plan, const Source& probed)
        : plan(plan), file_width(probed.width), file_height(probed.height) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (path && *path) {
            file_path = path;
            file_size = size;
            file_print = fingerprint(bytes, size);
        } else {
            file.assign(bytes, bytes + size);
        }
    }

    std::uint32_t write(UINT wanted, const LevelBytes* levels, UINT count) override {
        if (!decoded) {
            // The probe made sure the file decodes.
            Source src;
            src.single_use = true;
            if (!read_file_again() || FAILED(decode(file.data(), UINT(file.size()), src)) ||
                !flat_picture(src, plan.key, base))
                return ~std::uint32_t(0);
            if (base.width != plan.width || base.height != plan.height)
                base = fit(base, plan.width, plan.height, plan.keep_pixels, plan.filter);
            decoded = true;
            std::vector<std::uint8_t>().swap(file);
        }
        Target target;
        target.direct = levels;
        const UINT total = std::min(plan.levels, count);
        if (wanted == 0 && total > 1 && !top_written) {
            store_picture(target, 0, plan.format, base);
            top_written = true;
            return 1;
        }
        if (!top_written) {
            store_chain(target, plan.format, std::move(base), 0, total, plan.mip_filter);
        } else if (total > 1 && (plan.mip_filter & 0xFFFF) != D3DX_FILTER_NONE) {
            store_chain(target, plan.format, half(base, plan.mip_filter), 1, total, plan.mip_filter);
        }
        base = Picture{};
        return ~std::uint32_t(0);
    }

    bool top_level_alpha(BYTE* mask, UINT pitch) override {
        // A picture that has to be fitted to the level is told by the level.
        if (decoded || file_width != plan.width || file_height != plan.height || !can_convert(plan.format))
            return false;
        if (!read_file_again()) return false;
        const bool told = decode_tga_alpha(file.data(), file.size(), alpha_test(plan.format, plan.key), mask, pitch);
        if (!file_path.empty()) std::vector<std::uint8_t>().swap(file);
        return told;
    }

private:
    // The file's bytes in `file`, read again when only its name was kept;
    // false when it cannot be read or is no longer the file planned from.
    bool read_file_again() {
        if (!file.empty() || file_path.empty()) return !file.empty();
        if (SUCCEEDED(read_whole_file(file_path.c_str(), file)) && file.size() == file_size &&
            fingerprint(file.data(), file.size()) == file_print)
            return true;
        std::fprintf(stderr, "Texture file %s changed or cannot be read since it was loaded; its pixels stay empty\n",
                     file_path.c_str());
        std::vector<std::uint8_t>().swap(file);
        return false;
    }

    std::vector<std::uint8_t> file;
    std::string file_path;
    std::size_t file_size = 0;
    std::uint64_t file_print = 0;
    Plan plan;
    UINT file_width, file_height;
    Picture base;
    bool decoded = false, top_written = false;
};

// `path`, when the bytes are a file's on disk: a picture decoded later reads
// the file again then rather than keeping a copy.
HRESULT texture_from_memory(IDirect3DDevice9* device, const void* data, UINT size, UINT width, UINT height, UINT levels,
                            DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR key,
                            D3DXIMAGE_INFO* info, IDirect3DTexture9** out, const char* path = nullptr) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
    Source src;
    // A picture that will surely decode is decoded when first used.
    const bool later = probe(data, size, src);
    HRESULT hr = later ? D3D_OK : decode(data, size, src);
    if (FAILED(hr)) return hr;
    describe(src, info);

    const bool keep_pixels = size_from_file(width) && size_from_file(height);
    UINT w = size_from(width, src.width, !src.is_dds()), h = size_from(height, src.height, !src.is_dds());
    UINT lv = levels == D3DX_FROM_FILE ? src.levels : levels;
    D3DFORMAT f = (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) ? src.format : format;
    hr = check_requirements(device, &w, &h, &lv, usage, &f, pool, false);
    if (FAILED(hr)) return hr;
    const bool raw = plan_raw(src, f, w, h, lv);
    if (!raw && !can_convert(f)) return D3DERR_NOTAVAILABLE;
    if (!raw && src.is_dds() && !can_convert(src.format)) return D3DERR_NOTAVAILABLE;

    IDirect3DTexture9* texture = nullptr;
    hr = device->CreateTexture(w, h, lv, usage, f, pool, &texture, nullptr);
    if (FAILED(hr)) return hr;
    if (later) {
        const DeferredPicture::Plan plan{f, w, h, lv, keep_pixels, filter, mip_filter, key};
        if (defer_texture_pixels(texture, std::make_unique<DeferredPicture>(path, data, size, plan, src))) {
            *out = texture;
            return D3D_OK;
        }
        // Not one of the layer's textures: decoded now after all.
        hr = decode(data, size, src);
        if (FAILED(hr)) {
            texture->Release();
            return hr;
        }
    }
    Target target;
    target.texture = texture;
    src.single_use = true;
    hr = fill_face(target, src, 0, raw, f, w, h, lv, keep_pixels, filter, mip_filter, key);
    if (FAILED(hr)) {
        texture->Release();
        return hr;
    }
    *out = texture;
    return D3D_OK;
}

HRESULT cube_from_memory(IDirect3DDevice9* device, const void* data, UINT size, UINT edge, UINT levels, DWORD usage,
                         D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR key,
                         D3DXIMAGE_INFO* info, IDirect3DCubeTexture9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
    Source src;
    HRESULT hr = decode(data, size, src);
    if (FAILED(hr)) return hr;
    describe(src, info);

    const UINT longest = std::max(src.width, src.height);
    UINT e = size_from(edge, longest, !src.is_dds());
    UINT lv = levels == D3DX_FROM_FILE ? src.levels : levels;
    D3DFORMAT f = (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) ? src.format : format;
    hr = check_requirements(device, &e, nullptr, &lv, usage, &f, pool, true);
    if (FAILED(hr)) return hr;
    // A flat DDS image is only copied to every face as it stands.
    const bool raw = src.cube ? plan_raw(src, f, e, e, lv) : plan_raw(src, f, e, e, lv) && src.width == src.height;
    if (!raw && (!can_convert(f) || (src.is_dds() && !can_convert(src.format)))) return D3DERR_NOTAVAILABLE;

    IDirect3DCubeTexture9* cube = nullptr;
    hr = device->CreateCubeTexture(e, lv, usage, f, pool, &cube, nullptr);
    if (FAILED(hr)) return hr;
    for (UINT face = 0; face < 6 && SUCCEEDED(hr); face++) {
        Target target;
        target.cube = cube;
        target.face = D3DCUBEMAP_FACES(face);
        if (raw || !src.cube) {
            hr = fill_face(target, src, src.cube ? face : 0, raw, f, e, e, lv, false, filter, mip_filter, key);
        } else {
            Picture base = unpack_level(src.format, src.width, src.height, src.dds.level_data(face, 0));
            apply_color_key(base, key);
            hr = store_chain(target, f, fit(base, e, e, false, filter), 0, lv, mip_filter);
        }
    }
    if (FAILED(hr)) {
        cube->Release();
        return hr;
    }
    *out = cube;
    return D3D_OK;
}

}  // namespace

HRESULT read_whole_file(const char* path, std::vector<std::uint8_t>& bytes) {
    if (!path) return D3DERR_INVALIDCALL;
    const FileHandle h = open_file(path, FileMode::read);
    if (h == INVALID_HANDLE_VALUE) return D3DXERR_INVALIDDATA;
    const std::int64_t size = file_size(h);
    std::uint32_t got = 0;
    bool ok = size > 0 && size <= 0x7FFFFFFF;
    if (ok) {
        bytes.resize(size_t(size));
        ok = read_file(h, bytes.data(), std::uint32_t(size), &got) && got == std::uint32_t(size);
    }
    close_file(h);
    return ok ? D3D_OK : D3DXERR_INVALIDDATA;
}

}  // namespace plat::d3dx

namespace plat {

HRESULT texture_alpha_mask(IDirect3DTexture9* texture, BYTE* mask, UINT pitch) {
    D3DSURFACE_DESC desc{};
    if (!texture || !mask || FAILED(texture->GetLevelDesc(0, &desc)) || pitch < desc.Width) return D3DERR_INVALIDCALL;
    if (deferred_top_level_alpha(texture, mask, pitch)) return D3D_OK;
    D3DLOCKED_RECT locked{};
    const HRESULT hr = texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    const std::uint32_t bytes = d3dx::format_bits(desc.Format) / 8;
    const bool by_alpha = d3dx::can_convert(desc.Format) && bytes > 0;
    for (UINT y = 0; y < desc.Height; y++) {
        const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
        BYTE* out = mask + size_t(y) * pitch;
        for (UINT x = 0; x < desc.Width; x++)
            out[x] = by_alpha ? BYTE(d3dx::unpack_pixel(desc.Format, row + size_t(x) * bytes) >> 24 != 0) : 1;
    }
    texture->UnlockRect(0);
    return D3D_OK;
}

}  // namespace plat

using plat::d3dx::cube_from_memory;
using plat::d3dx::texture_from_memory;

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mip_filter, D3DCOLOR color_key,
                                            D3DXIMAGE_INFO* source_info, PALETTEENTRY*, IDirect3DTexture9** texture) {
    return texture_from_memory(device, data, size, width, height, levels, usage, format, pool, filter, mip_filter,
                               color_key, source_info, texture);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture) {
    return texture_from_memory(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                               D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT width, UINT height, UINT levels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                     D3DCOLOR color_key, D3DXIMAGE_INFO* source_info, PALETTEENTRY*,
                                     IDirect3DTexture9** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    std::vector<std::uint8_t> bytes;
    HRESULT hr = plat::d3dx::read_whole_file(path, bytes);
    if (FAILED(hr)) return hr;
    return texture_from_memory(device, bytes.data(), UINT(bytes.size()), width, height, levels, usage, format, pool,
                               filter, mip_filter, color_key, source_info, texture, path);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT edge,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                DWORD mip_filter, D3DCOLOR color_key, D3DXIMAGE_INFO* source_info,
                                                PALETTEENTRY*, IDirect3DCubeTexture9** texture) {
    return cube_from_memory(device, data, size, edge, levels, usage, format, pool, filter, mip_filter, color_key,
                            source_info, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                              IDirect3DCubeTexture9** texture) {
    return cube_from_memory(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                            D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, texture);
}

HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT edge, UINT levels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                         D3DCOLOR color_key, D3DXIMAGE_INFO* source_info, PALETTEENTRY*,
                                         IDirect3DCubeTexture9** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    std::vector<std::uint8_t> bytes;
    HRESULT hr = plat::d3dx::read_whole_file(path, bytes);
    if (FAILED(hr)) return hr;
    return cube_from_memory(device, bytes.data(), UINT(bytes.size()), edge, levels, usage, format, pool, filter,
                            mip_filter, color_key, source_info, texture);
}

HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DCubeTexture9** texture) {
    return D3DXCreateCubeTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}
