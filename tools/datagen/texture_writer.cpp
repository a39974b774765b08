/*
 * Encodes 32-bit ARGB images as TGA, BMP and DDS files, cube maps included, and builds mip chains.
 * The file functions check their images first, then append a header and the pixel data to one
 * string. For DDS, dds_level_bytes either writes pixel by pixel or cuts a level into 4 x 4 blocks
 * with gather_block and encodes them as DXT1, DXT3 or DXT5, which share colour_block for their
 * colour half. dds_file and dds_cube_file expect finished chains, each level half the one before,
 * as mip_chain produces them.
 */
#include "tools/datagen/texture_writer.h"

#include "tools/datagen/bytes.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace datagen {
namespace {

unsigned ch_a(std::uint32_t c) { return c >> 24; }
unsigned ch_r(std::uint32_t c) { return (c >> 16) & 0xFF; }
unsigned ch_g(std::uint32_t c) { return (c >> 8) & 0xFF; }
unsigned ch_b(std::uint32_t c) { return c & 0xFF; }

void check_image(const Image& image, const char* who) {
    // 65535 is the largest size that the 16-bit width and height fields of a TGA header can hold.
    if (image.width < 1 || image.height < 1 || image.width > 65535 || image.height > 65535)
        throw std::invalid_argument(std::string(who) + ": size out of range");
    if (image.pixels.size() != size_t(image.width) * size_t(image.height))
        throw std::invalid_argument(std::string(who) + ": pixel count does not match the size");
}

// Writes blue first and alpha last, the byte order of both TGA and BMP. At 24 bits alpha is
// dropped.
void put_pixel(std::string& out, std::uint32_t c, int bits) {
    put_u8(out, ch_b(c));
    put_u8(out, ch_g(c));
    put_u8(out, ch_r(c));
    if (bits == 32) put_u8(out, ch_a(c));
}

// R5G6B5 expanded back to 8 bits per channel (top bits repeated below).
std::uint32_t from_r5g6b5(std::uint16_t v) {
    // Repeating the top bits makes the range end at full white: 31 becomes 248 | 7 = 255, while 0
    // stays 0. A plain shift would stop at 248.
    unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Serves only to compare pixels, so the weighted sum (at most 7 * 255) is not divided.
unsigned luminance(std::uint32_t c) { return 2 * ch_r(c) + 4 * ch_g(c) + ch_b(c); }

// The squared distance orders colours just as the distance would, so no root is taken.
unsigned distance(std::uint32_t a, std::uint32_t b) {
    int dr = int(ch_r(a)) - int(ch_r(b)), dg = int(ch_g(a)) - int(ch_g(b)), db = int(ch_b(a)) - int(ch_b(b));
    return unsigned(dr * dr + dg * dg + db * db);
}

// Weighted mean per channel, rounded down, with alpha set to full: 255 and 0 at weights 2 and 1
// give 170.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, unsigned wa, unsigned wb) {
    unsigned n = wa + wb;
    return 0xFF000000u | (((ch_r(a) * wa + ch_r(b) * wb) / n) << 16) | (((ch_g(a) * wa + ch_g(b) * wb) / n) << 8) |
           ((ch_b(a) * wa + ch_b(b) * wb) / n);
}

// The colour half of a block: two R5G6B5 end points and 2-bit indices.
// `three_colour` asks for the c0 <= c1 mode, where index 3 is transparent and
// `transparent` marks the pixels that take it.
std::string colour_block(const std::uint32_t px[16], bool three_colour, const bool transparent[16]) {
    // The brightest and darkest of the pixels that are not transparent become the end points. Both
    // indices stay -1 when the whole block is transparent, and the end points are then 0.
    int lo = -1, hi = -1;
    for (int i = 0; i < 16; i++) {
        if (transparent[i]) continue;
        if (lo < 0 || luminance(px[i]) < luminance(px[lo])) lo = i;
        if (hi < 0 || luminance(px[i]) > luminance(px[hi])) hi = i;
    }
    std::uint16_t c0 = lo < 0 ? 0 : to_r5g6b5(px[hi]);
    std::uint16_t c1 = lo < 0 ? 0 : to_r5g6b5(px[lo]);
    // The decoder tells the mode from the order of the end points: c0 > c1 means four colours,
    // otherwise three and a transparent one. Swapping them picks the mode without changing the set
    // of colours.
    if (three_colour ? c0 > c1 : c0 < c1) std::swap(c0, c1);

    std::uint32_t palette[4];
    palette[0] = from_r5g6b5(c0);
    palette[1] = from_r5g6b5(c1);
    // Tested again because the end points can be equal even when four colours were asked for, as
    // in a block of one colour. Such a block is in three-colour mode, and its opaque pixels keep
    // index 0.
    const bool four = c0 > c1;
    palette[2] = four ? mix(palette[0], palette[1], 2, 1) : mix(palette[0], palette[1], 1, 1);
    palette[3] = four ? mix(palette[0], palette[1], 1, 2) : 0;
    // Leaves index 3 out of the search in three-colour mode; an opaque pixel that took it would
    // turn transparent.
    const int choices = four ? 4 : 3;

    std::string out;
    put_u16(out, c0);
    put_u16(out, c1);
    for (int row = 0; row < 4; row++) {
        unsigned bits = 0;
        for (int x = 0; x < 4; x++) {
            const int i = row * 4 + x;
            unsigned index = 0;
            if (transparent[i]) {
                index = 3;
            } else if (c0 != c1) {
                unsigned best = distance(px[i], palette[0]);
                for (int k = 1; k < choices; k++) {
                    unsigned d = distance(px[i], palette[k]);
                    if (d < best) best = d, index = unsigned(k);
                }
            }
            // The leftmost pixel takes the lowest two bits: indices 0, 1, 2, 3 give 0 + 4 + 32 +
            // 192 = 0xE4.
            bits |= index << (2 * x);
        }
        put_u8(out, bits);
    }
    return out;
}

// DXT3 and DXT5 store alpha in a half of its own, so no pixel is marked transparent here, whatever
// its alpha.
std::string opaque_colour_block(const std::uint32_t px[16]) {
    const bool none[16] = {};
    return colour_block(px, false, none);
}

// One 4 x 4 block of `image` starting at (bx, by), edges repeated.
void gather_block(const Image& image, int bx, int by, std::uint32_t out[16]) {
    // Clamping fills blocks that reach over the right or bottom edge. In an image 5 pixels wide,
    // the block at bx = 4 reads column 4 four times.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            out[y * 4 + x] = image.at(std::min(bx + x, image.width - 1), std::min(by + y, image.height - 1));
}

bool compressed(DdsFormat f) { return f == DdsFormat::DXT1 || f == DdsFormat::DXT3 || f == DdsFormat::DXT5; }

std::string dds_header(DdsFormat format, int width, int height, int levels, bool cube) {
    // Header flags, pixel-format flags and capability bits of the format.
    const std::uint32_t caps = 0x1, height_flag = 0x2, width_flag = 0x4, pitch = 0x8, pixel_format = 0x1000,
                        mip_count = 0x20000, linear_size = 0x80000;
    std::uint32_t flags = caps | height_flag | width_flag | pixel_format;
    flags |= compressed(format) ? linear_size : pitch;
    if (levels > 1) flags |= mip_count;

    // Partial blocks count as whole ones: 5 x 5 pixels need 2 * 2 = 4 blocks, 32 bytes in DXT1.
    const std::uint32_t blocks = std::uint32_t((width + 3) / 4) * std::uint32_t((height + 3) / 4);
    std::string out = "DDS ";
    put_u32(out, 124);
    put_u32(out, flags);
    put_u32(out, std::uint32_t(height));
    put_u32(out, std::uint32_t(width));
    // The field holds the byte size of the whole top level for compressed formats and the bytes of
    // one row for the others, matching the flag chosen above.
    put_u32(out, compressed(format) ? blocks * (format == DdsFormat::DXT1 ? 8u : 16u)
                                    : std::uint32_t(width) * (format == DdsFormat::R5G6B5 ? 2u : 4u));
    put_u32(out, 0);  // depth
    put_u32(out, levels > 1 ? std::uint32_t(levels) : 0u);
    out.append(44, '\0');  // reserved

    put_u32(out, 32);
    // For an uncompressed format this value means nothing; only the DXT cases below write it.
    const char* fourcc = format == DdsFormat::DXT1 ? "DXT1" : format == DdsFormat::DXT3 ? "DXT3" : "DXT5";
    // Each case must write exactly 28 bytes, which with the size field before it make up the 32
    // bytes announced there. The fields that follow would shift otherwise.
    switch (format) {
    case DdsFormat::DXT1:
    case DdsFormat::DXT3:
    case DdsFormat::DXT5:
        put_u32(out, 0x4);
        out.append(fourcc, 4);
        for (int i = 0; i < 5; i++) put_u32(out, 0);
        break;
    case DdsFormat::A8R8G8B8:
    case DdsFormat::X8R8G8B8: {
        const bool alpha = format == DdsFormat::A8R8G8B8;
        put_u32(out, alpha ? 0x41 : 0x40);
        put_u32(out, 0);
        put_u32(out, 32);
        put_u32(out, 0xFF0000);
        put_u32(out, 0xFF00);
        put_u32(out, 0xFF);
        put_u32(out, alpha ? 0xFF000000u : 0u);
        break;
    }
    case DdsFormat::R5G6B5:
        put_u32(out, 0x40);
        put_u32(out, 0);
        put_u32(out, 16);
        put_u32(out, 0xF800);
        put_u32(out, 0x7E0);
        put_u32(out, 0x1F);
        put_u32(out, 0);
        break;
    }

    const std::uint32_t complex = 0x8, texture = 0x1000, mipmap = 0x400000;
    std::uint32_t caps1 = texture;
    if (levels > 1) caps1 |= complex | mipmap;
    if (cube) caps1 |= complex;
    put_u32(out, caps1);
    put_u32(out, cube ? 0x200u | 0xFC00u : 0u);  // cube map with all six faces
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);
    return out;
}

// Sizes halve rounding down and stop at 1, so 5 x 3 must be followed by 2 x 1 and then 1 x 1. A
// chain may end before it reaches 1 x 1.
void check_chain(const std::vector<Image>& levels, const char* who) {
    if (levels.empty()) throw std::invalid_argument(std::string(who) + ": no levels");
    for (size_t i = 0; i < levels.size(); i++) {
        check_image(levels[i], who);
        if (i > 0 && (levels[i].width != std::max(1, levels[i - 1].width / 2) ||
                      levels[i].height != std::max(1, levels[i - 1].height / 2)))
            throw std::invalid_argument(std::string(who) + ": a level is not half the previous one");
    }
}

}  // namespace

Image solid_image(int width, int height, std::uint32_t argb) {
    return Image{width, height, std::vector<std::uint32_t>(size_t(width) * size_t(height), argb)};
}

// Cuts off the low bits without rounding and ignores alpha: 0xFFFFFFFF gives 0xFFFF.
std::uint16_t to_r5g6b5(std::uint32_t argb) {
    return std::uint16_t(((ch_r(argb) >> 3) << 11) | ((ch_g(argb) >> 2) << 5) | (ch_b(argb) >> 3));
}

std::string tga_file(const Image& image, int bits, bool rle, bool top_down) {
    check_image(image, "tga_file");
    if (bits != 24 && bits != 32) throw std::invalid_argument("tga_file: 24 or 32 bits");
    std::string out;
    put_u8(out, 0);             // no image id
    put_u8(out, 0);             // no colour map
    put_u8(out, rle ? 10 : 2);  // true colour, run-length or raw
    out.append(5, '\0');        // colour map: first index, length, entry size
    put_u16(out, 0);            // x origin
    put_u16(out, 0);            // y origin
    put_u16(out, unsigned(image.width));
    put_u16(out, unsigned(image.height));
    put_u8(out, unsigned(bits));
    // The low bits give the number of alpha bits per pixel, and 0x20 says that the first row
    // stored is the top one.
    put_u8(out, (bits == 32 ? 8u : 0u) | (top_down ? 0x20u : 0u));

    for (int row = 0; row < image.height; row++) {
        // Without that flag a TGA begins with the bottom row, so the rows are taken in reverse.
        const int y = top_down ? row : image.height - 1 - row;
        if (!rle) {
            for (int x = 0; x < image.width; x++) put_pixel(out, image.at(x, y), bits);
            continue;
        }
        // Packets stay within a row; a repeat of two or more pixels is a run.
        int x = 0;
        while (x < image.width) {
            // A packet covers at most 128 pixels, because its length is stored less one in seven
            // bits. The eighth bit, 0x80, marks a run.
            int run = 1;
            while (x + run < image.width && run < 128 && image.at(x + run, y) == image.at(x, y)) run++;
            if (run >= 2) {
                put_u8(out, 0x80u | unsigned(run - 1));
                put_pixel(out, image.at(x, y), bits);
                x += run;
                continue;
            }
            // A raw packet ends before a pixel that equals its successor, so that the next round
            // can start a run there. The row A A B C C becomes a run of 2, a raw packet of 1 and a
            // run of 2.
            int raw = 1;
            while (x + raw < image.width && raw < 128 &&
                   !(x + raw + 1 < image.width && image.at(x + raw, y) == image.at(x + raw + 1, y)))
                raw++;
            put_u8(out, unsigned(raw - 1));
            for (int i = 0; i < raw; i++) put_pixel(out, image.at(x + i, y), bits);
            x += raw;
        }
    }
    return out;
}

std::string bmp_file(const Image& image, int bits) {
    check_image(image, "bmp_file");
    if (bits != 24 && bits != 32) throw std::invalid_argument("bmp_file: 24 or 32 bits");
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes and are
    // stored as 12.
    const std::uint32_t row_bytes = (std::uint32_t(image.width) * std::uint32_t(bits / 8) + 3) & ~3u;
    const std::uint32_t data_size = row_bytes * std::uint32_t(image.height);
    std::string out = "BM";
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes together.
    put_u32(out, 54 + data_size);
    put_u32(out, 0);   // reserved
    put_u32(out, 54);  // pixel data offset
    put_u32(out, 40);
    put_u32(out, std::uint32_t(image.width));
    put_u32(out, std::uint32_t(image.height));
    put_u16(out, 1);  // planes
    put_u16(out, unsigned(bits));
    put_u32(out, 0);  // BI_RGB
    put_u32(out, data_size);
    put_u32(out, 2835);  // 72 dots per inch
    put_u32(out, 2835);
    put_u32(out, 0);
    put_u32(out, 0);
    // A positive height in the header means that the bottom row comes first.
    for (int y = image.height - 1; y >= 0; y--) {
        const size_t start = out.size();
        for (int x = 0; x < image.width; x++) put_pixel(out, image.at(x, y), bits);
        out.append(start + row_bytes - out.size(), '\0');
    }
    return out;
}

std::string dxt1_block(const std::uint32_t pixels[16]) {
    bool transparent[16];
    bool any = false;
    // Alpha below 128 counts as transparent. One such pixel puts the whole block in three-colour
    // mode, which leaves its other pixels one colour fewer to choose from.
    for (int i = 0; i < 16; i++) any |= transparent[i] = ch_a(pixels[i]) < 128;
    return colour_block(pixels, any, transparent);
}

std::string dxt3_block(const std::uint32_t pixels[16]) {
    std::string out;
    // Keeps the top four bits of each alpha, with the even pixel in the low half of the byte:
    // alphas 0x80 and 0xFF give 0xF8.
    for (int i = 0; i < 16; i += 2) put_u8(out, (ch_a(pixels[i]) >> 4) | ((ch_a(pixels[i + 1]) >> 4) << 4));
    return out + opaque_colour_block(pixels);
}

std::string dxt5_block(const std::uint32_t pixels[16]) {
    // Starting from the opposite extremes lets the first pixel set both. a0 ends as the largest
    // alpha and a1 as the smallest, and a0 > a1 selects the mode with six steps in between.
    unsigned a0 = 0, a1 = 255;
    for (int i = 0; i < 16; i++) {
        a0 = std::max(a0, ch_a(pixels[i]));
        a1 = std::min(a1, ch_a(pixels[i]));
    }
    unsigned steps[8] = {a0, a1};
    // For a0 = 70 and a1 = 0, steps 2 to 7 are 60, 50, 40, 30, 20 and 10.
    for (unsigned k = 2; k < 8; k++) steps[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;

    std::uint64_t indices = 0;
    // With equal end points the loop is skipped, and all indices stay 0, which stands for a0.
    for (int i = 0; i < 16 && a0 != a1; i++) {
        unsigned best = 0, best_d = 256;
        for (unsigned k = 0; k < 8; k++) {
            unsigned d = unsigned(std::abs(int(ch_a(pixels[i])) - int(steps[k])));
            if (d < best_d) best_d = d, best = k;
        }
        indices |= std::uint64_t(best) << (3 * i);
    }
    std::string out;
    put_u8(out, a0);
    put_u8(out, a1);
    // Sixteen indices of 3 bits fill 48 bits, written as six bytes from the lowest up.
    for (int i = 0; i < 6; i++) put_u8(out, unsigned(indices >> (8 * i)) & 0xFF);
    return out + opaque_colour_block(pixels);
}

std::string dds_level_bytes(DdsFormat format, const Image& level) {
    check_image(level, "dds_level_bytes");
    std::string out;
    if (compressed(format)) {
        std::uint32_t block[16];
        for (int by = 0; by < level.height; by += 4)
            for (int bx = 0; bx < level.width; bx += 4) {
                gather_block(level, bx, by, block);
                out += format == DdsFormat::DXT1   ? dxt1_block(block)
                       : format == DdsFormat::DXT3 ? dxt3_block(block)
                                                   : dxt5_block(block);
            }
        return out;
    }
    for (std::uint32_t c : level.pixels) {
        // X8R8G8B8 has its unused top byte cleared, while A8R8G8B8 keeps alpha there.
        if (format == DdsFormat::R5G6B5)
            put_u16(out, to_r5g6b5(c));
        else
            put_u32(out, format == DdsFormat::X8R8G8B8 ? (c & 0xFFFFFF) : c);
    }
    return out;
}

std::string dds_file(DdsFormat format, const std::vector<Image>& levels) {
    check_chain(levels, "dds_file");
    std::string out = dds_header(format, levels[0].width, levels[0].height, int(levels.size()), false);
    for (const Image& level : levels) out += dds_level_bytes(format, level);
    return out;
}

std::string dds_cube_file(DdsFormat format, const std::vector<std::vector<Image>>& faces) {
    if (faces.size() != 6) throw std::invalid_argument("dds_cube_file: six faces");
    for (const auto& face : faces) {
        check_chain(face, "dds_cube_file");
        // check_chain ties each smaller level to the first, so comparing level counts and first
        // widths, and requiring a square, is enough to make all faces alike.
        if (face.size() != faces[0].size() || face[0].width != faces[0][0].width || face[0].width != face[0].height)
            throw std::invalid_argument("dds_cube_file: faces must be square and alike");
    }
    std::string out = dds_header(format, faces[0][0].width, faces[0][0].height, int(faces[0].size()), true);
    // Each face is written with its whole chain before the next face begins.
    for (const auto& face : faces)
        for (const Image& level : face) out += dds_level_bytes(format, level);
    return out;
}

std::vector<Image> mip_chain(const Image& image, int levels) {
    check_image(image, "mip_chain");
    std::vector<Image> chain{image};
    // With levels at 0 or below, the chain runs down to 1 x 1; a positive count gives exactly that
    // many levels, repeating 1 x 1 if need be. A 4 x 2 image with 0 gives 4 x 2, 2 x 1 and 1 x 1.
    while ((levels <= 0 && (chain.back().width > 1 || chain.back().height > 1)) ||
           (levels > 0 && int(chain.size()) < levels)) {
        // src refers into chain, and push_back may move the elements, so the new level is added
        // only after the last read from src.
        const Image& src = chain.back();
        Image next{std::max(1, src.width / 2), std::max(1, src.height / 2), {}};
        next.pixels.resize(size_t(next.width) * size_t(next.height));
        for (int y = 0; y < next.height; y++)
            for (int x = 0; x < next.width; x++) {
                // The clamp matters once a side has shrunk to 1: 2 * 0 + 1 would lie outside, so
                // the single column or row is read twice.
                const int x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
                const int y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
                const std::uint32_t c[4] = {src.at(x0, y0), src.at(x1, y0), src.at(x0, y1), src.at(x1, y1)};
                std::uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    // Starting at 2 rounds the mean of four to the nearest value: 255, 255, 0 and
                    // 0 give 512 / 4 = 128.
                    unsigned sum = 2;
                    for (std::uint32_t v : c) sum += (v >> shift) & 0xFF;
                    out |= std::uint32_t(sum / 4) << shift;
                }
                next.pixels[size_t(y) * size_t(next.width) + size_t(x)] = out;
            }
        chain.push_back(std::move(next));
    }
    return chain;
}

}  // namespace datagen
