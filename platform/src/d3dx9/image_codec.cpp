// TGA and BMP readers, and the choice of reader by content.
#include "image_codec.h"

#include <algorithm>
#include <bit>

namespace plat::d3dx {
namespace {

std::uint32_t rd16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t rd32(const std::uint8_t* p) { return rd16(p) | rd16(p + 2) << 16; }

// One to four bytes, little-endian.
std::uint32_t read_le(const std::uint8_t* p, std::uint32_t bytes) {
    switch (bytes) {
    case 1: return p[0];
    case 2: return rd16(p);
    case 3: return rd16(p) | std::uint32_t(p[2]) << 16;
    default: return rd32(p);
    }
}

std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// A 15-, 16-, 24- or 32-bit TGA colour (palette entry or pixel).
std::uint32_t tga_colour(std::uint32_t v, std::uint32_t bits, bool alpha_bit) {
    if (bits == 15 || bits == 16) {
        const std::uint32_t argb =
            opaque(widen_channel((v >> 10) & 31, 5), widen_channel((v >> 5) & 31, 5), widen_channel(v & 31, 5));
        return (bits == 16 && alpha_bit && !(v & 0x8000)) ? (argb & 0xFFFFFF) : argb;
    }
    if (bits == 24) return v | 0xFF000000u;
    return v;
}

}  // namespace

namespace {

// What a TGA header says, checked against the file's size.
struct TgaLayout {
    std::uint32_t width = 0, height = 0, depth = 0, descriptor = 0;
    bool alpha_bit = false, rle = false;
    std::uint32_t kind = 0;  // 1 mapped, 2 true colour, 3 grey
    std::uint32_t map_first = 0, map_length = 0, map_bits = 0;
    size_t map_pos = 0;    // the colour map's first entry
    size_t pixel_pos = 0;  // the first pixel or packet
    std::uint32_t bpp = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

bool tga_layout(const std::uint8_t* d, size_t size, TgaLayout& t) {
    if (size < 18) return false;
    const std::uint32_t id_length = d[0], map_type = d[1], type = d[2];
    t.map_first = rd16(d + 3), t.map_length = rd16(d + 5), t.map_bits = d[7];
    t.width = rd16(d + 12), t.height = rd16(d + 14), t.depth = d[16], t.descriptor = d[17];
    t.alpha_bit = (t.descriptor & 0x0F) != 0;
    if (t.width == 0 || t.height == 0 || t.width > kMaxImageSide || t.height > kMaxImageSide) return false;
    if (map_type > 1) return false;
    t.rle = type >= 9;
    t.kind = t.rle ? type - 8 : type;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;

    size_t pos = 18 + size_t(id_length);
    t.map_pos = pos;
    if (map_type == 1) {
        if (t.map_bits != 15 && t.map_bits != 16 && t.map_bits != 24 && t.map_bits != 32) return false;
        const std::uint32_t entry = (t.map_bits + 7) / 8;
        if (pos > size || size - pos < size_t(t.map_length) * entry) return false;
        if (t.kind != 1) t.map_length = 0;  // a map the pixels do not use
        pos += size_t(rd16(d + 5)) * entry;
    } else {
        t.map_length = 0;
    }
    if (pos > size) return false;
    t.pixel_pos = pos;

    switch (t.kind) {
    case 1:
        if (t.map_length == 0 || (t.depth != 8 && t.depth != 16)) return false;
        t.format = t.map_bits == 32 || (t.map_bits == 16 && t.alpha_bit) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        break;
    case 2:
        if (t.depth == 32)
            t.format = D3DFMT_A8R8G8B8;
        else if (t.depth == 24)
            t.format = D3DFMT_X8R8G8B8;
        else if (t.depth == 16)
            t.format = t.alpha_bit ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
        else if (t.depth == 15)
            t.format = D3DFMT_X1R5G5B5;
        else
            return false;
        break;
    default:
        if (t.depth != 8) return false;
        t.format = D3DFMT_L8;
        break;
    }

    t.bpp = (t.depth + 7) / 8;
    const size_t total = size_t(t.width) * t.height;
    const size_t avail = size - pos;
    // Even the densest run-length stream needs one packet per 128 pixels.
    return t.rle ? avail >= (total + 127) / 128 * (1 + t.bpp) : avail / t.bpp >= total;
}

}  // namespace

namespace {

// Walks a TGA image's pixels in file order and writes `map(argb)` of each to
// its place in `out`: rows of `pitch` elements from the top, whatever order
// the file keeps. False, with `out` partly written, when the file does not
// hold the whole image.
template <class Element, class Map>
bool place_tga_pixels(const std::uint8_t* d, size_t size, const TgaLayout& t, Element* out, size_t pitch, Map map) {
    std::vector<std::uint32_t> palette(t.map_length);
    const std::uint32_t entry = (t.map_bits + 7) / 8;
    for (std::uint32_t i = 0; i < t.map_length; i++)
        palette[i] = tga_colour(read_le(d + t.map_pos + size_t(i) * entry, entry), t.map_bits, t.alpha_bit);

    const std::uint32_t width = t.width, height = t.height, bpp = t.bpp, kind = t.kind;
    const size_t total = size_t(width) * height;
    size_t pos = t.pixel_pos;
    auto convert = [&](std::uint32_t v, Element& value) {
        std::uint32_t argb;
        if (kind == 1) {
            if (v < t.map_first || v - t.map_first >= palette.size()) return false;
            argb = palette[v - t.map_first];
        } else if (kind == 3) {
            argb = opaque(v, v, v);
        } else {
            argb = tga_colour(v, t.depth, t.alpha_bit);
        }
        value = map(argb);
        return true;
    };
    // Pixels come in file order: rows from the bottom unless the descriptor
    // says top-down, each from the left unless it says right to left.
    const bool top_down = (t.descriptor & 0x20) != 0, right_to_left = (t.descriptor & 0x10) != 0;
    std::uint32_t row = 0, col = 0;
    auto line_of = [&](std::uint32_t r) { return out + size_t(top_down ? r : height - 1 - r) * pitch; };
    Element* line = line_of(0);
    // `count` pixels of one value from the current one on, a row's share
    // at a time.
    auto place = [&](size_t& i, Element value, std::uint32_t count) {
        while (count > 0) {
            const std::uint32_t n = std::min(count, width - col);
            std::fill_n(line + (right_to_left ? width - col - n : col), n, value);
            i += n;
            count -= n;
            col += n;
            if (col == width) {
                col = 0;
                if (++row < height) line = line_of(row);
            }
        }
    };

    size_t i = 0;
    Element value{};
    while (i < total) {
        std::uint32_t count = 1;
        bool run = false;
        if (t.rle) {
            if (pos >= size) return false;
            run = (d[pos] & 0x80) != 0;
            count = (d[pos] & 0x7F) + 1u;
            pos++;
            // A packet may run across rows but not past the image.
            if (count > total - i) return false;
        }
        if (run) {
            if (size - pos < bpp || !convert(read_le(d + pos, bpp), value)) return false;
            pos += bpp;
            place(i, value, count);
        } else {
            if ((size - pos) / bpp < count) return false;
            for (std::uint32_t k = 0; k < count; k++, pos += bpp) {
                if (!convert(read_le(d + pos, bpp), value)) return false;
                place(i, value, 1);
            }
        }
    }
    return true;
}

}  // namespace

bool decode_tga(const std::uint8_t* d, size_t size, Picture& out) {
    TgaLayout t;
    if (!tga_layout(d, size, t)) return false;
    out.format = t.format;
    out.width = t.width;
    out.height = t.height;
    // Every pixel is placed, or the file is refused.
    out.argb.resize(size_t(t.width) * t.height);
    return place_tga_pixels(d, size, t, out.argb.data(), t.width, [](std::uint32_t argb) { return argb; });
}

bool decode_tga_alpha(const std::uint8_t* d, size_t size, const AlphaTest& test, std::uint8_t* mask, size_t pitch) {
    TgaLayout t;
    if (!tga_layout(d, size, t) || pitch < t.width) return false;
    return place_tga_pixels(d, size, t, mask, pitch, [&test](std::uint32_t argb) { return test.covers(argb); });
}

bool probe_tga(const std::uint8_t* d, size_t size, Picture& out) {
    TgaLayout t;
    // A mapped image's pixels may name entries the map lacks: only decoding
    // tells.
    if (!tga_layout(d, size, t) || t.kind == 1) return false;
    out.width = t.width;
    out.height = t.height;
    out.format = t.format;
    if (!t.rle) return true;  // the size was checked
    // The packets, as decode_tga walks them, without their pixels.
    const size_t total = size_t(t.width) * t.height;
    size_t pos = t.pixel_pos, i = 0;
    while (i < total) {
        if (pos >= size) return false;
        const bool run = (d[pos] & 0x80) != 0;
        const std::uint32_t count = (d[pos] & 0x7F) + 1u;
        pos++;
        if (count > total - i) return false;
        const size_t bytes = run ? t.bpp : size_t(count) * t.bpp;
        if (size - pos < bytes) return false;
        pos += bytes;
        i += count;
    }
    return true;
}

bool decode_bmp(const std::uint8_t* d, size_t size, Picture& out) {
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
    const std::uint32_t data_offset = rd32(d + 10), info_size = rd32(d + 14);
    std::int64_t width, height;
    std::uint32_t bpp, compression = 0, colours = 0, entry = 4;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // r, g, b, a
    size_t palette_pos = 14 + size_t(info_size);
    if (info_size == 12) {
        width = rd16(d + 18);
        height = rd16(d + 20);
        bpp = rd16(d + 24);
        entry = 3;
    } else if (info_size >= 40 && info_size <= 124 && size >= 14 + size_t(info_size)) {
        width = std::int32_t(rd32(d + 18));
        height = std::int32_t(rd32(d + 22));
        bpp = rd16(d + 28);
        compression = rd32(d + 30);
        colours = rd32(d + 46);
        if (compression == 3 || compression == 6) {
            const std::uint32_t mask_count = compression == 6 ? 4 : 3;
            // Version 1 headers keep the masks after the header; later ones inside it.
            const size_t at = info_size >= 52 ? 54 : 14 + size_t(info_size);
            if (size < at + 4 * size_t(mask_count)) return false;
            for (std::uint32_t k = 0; k < mask_count; k++) masks[k] = rd32(d + at + 4 * k);
            if (info_size >= 56 && compression == 3) masks[3] = rd32(d + 66);
            if (info_size < 52) palette_pos += 4 * size_t(mask_count);
        }
    } else {
        return false;
    }
    if (size < palette_pos) return false;

    const bool top_down = height < 0;
    if (top_down) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    const std::uint32_t w = std::uint32_t(width), h = std::uint32_t(height);

    const bool bitfields = compression == 3 || compression == 6;
    if (compression != 0 && !(bitfields && (bpp == 16 || bpp == 32))) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        const std::uint32_t n = colours ? colours : 1u << bpp;
        if (n > 256 || (size - palette_pos) / entry < n) return false;
        palette.resize(n);
        for (std::uint32_t k = 0; k < n; k++) {
            const std::uint8_t* p = d + palette_pos + size_t(k) * entry;
            palette[k] = opaque(p[2], p[1], p[0]);
        }
        out.format = D3DFMT_X8R8G8B8;
    } else if (!bitfields) {
        if (bpp == 16) {
            masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        }
    }
    if (bpp >= 16) {
        for (std::uint32_t m : masks) {
            // A channel must be one run of bits within the pixel.
            if (m == 0) continue;
            const std::uint32_t run = m >> std::countr_zero(m);
            if ((run & (run + 1)) != 0 || (bpp == 16 && m > 0xFFFF)) return false;
        }
        const bool alpha = masks[3] != 0;
        if (bpp == 24)
            out.format = D3DFMT_X8R8G8B8;
        else if (bpp == 32)
            out.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        else if (masks[0] == 0xF800 && masks[1] == 0x7E0 && masks[2] == 0x1F)
            out.format = D3DFMT_R5G6B5;
        else if (masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F)
            out.format = masks[3] == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
        else if (masks[0] == 0xF00 && masks[1] == 0xF0 && masks[2] == 0xF && masks[3] == 0xF000)
            out.format = D3DFMT_A4R4G4B4;
        else
            out.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }

    const size_t stride = (size_t(w) * bpp + 31) / 32 * 4;
    const size_t last_row = (size_t(w) * bpp + 7) / 8;
    if (data_offset > size || (size - data_offset) < stride * (h - 1) + last_row) return false;

    auto channel = [](std::uint32_t v, std::uint32_t mask, std::uint32_t absent) {
        if (mask == 0) return absent;
        const std::uint32_t bits = std::uint32_t(std::popcount(mask));
        return widen_channel((v & mask) >> std::countr_zero(mask), bits);
    };

    out.width = w;
    out.height = h;
    out.argb.assign(size_t(w) * h, 0);
    for (std::uint32_t row = 0; row < h; row++) {
        const std::uint8_t* src = d + data_offset + size_t(row) * stride;
        const std::uint32_t y = top_down ? row : h - 1 - row;
        std::uint32_t* dst = out.argb.data() + size_t(y) * w;
        for (std::uint32_t x = 0; x < w; x++) {
            if (bpp <= 8) {
                const size_t bit = size_t(x) * bpp;
                const std::uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index >= palette.size()) return false;
                dst[x] = palette[index];
            } else if (bpp == 24) {
                const std::uint8_t* p = src + size_t(x) * 3;
                dst[x] = opaque(p[2], p[1], p[0]);
            } else {
                const std::uint32_t v = read_le(src + size_t(x) * (bpp / 8), bpp / 8);
                dst[x] = channel(v, masks[3], 255) << 24 | channel(v, masks[0], 0) << 16 |
                         channel(v, masks[1], 0) << 8 | channel(v, masks[2], 0);
            }
        }
    }
    return true;
}

FileKind detect_file_kind(const std::uint8_t* data, size_t size) {
    if (is_dds(data, size)) return FileKind::dds;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return FileKind::bmp;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return FileKind::jpeg;
    // TGA has no signature; it is what is left.
    return FileKind::tga;
}

}  // namespace plat::d3dx
