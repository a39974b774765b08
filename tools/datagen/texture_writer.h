#pragma once
// Writers of the texture files the game loads: TGA (raw and run-length),
// BMP, and DDS with mip chains, cube maps and DXT1/DXT3/DXT5 blocks. Written
// from the file formats alone, without the platform's readers.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// An image of width x height pixels, 0xAARRGGBB each, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// An image of one colour.
Image solid_image(int width, int height, std::uint32_t argb);

// TGA, true colour, 24 or 32 bits per pixel; `rle` writes image type 10 with
// run and raw packets, else type 2. Rows go bottom-up (the format's usual
// origin) unless `top_down`, which sets descriptor bit 5. 32-bit files
// declare 8 alpha bits.
std::string tga_file(const Image& image, int bits, bool rle, bool top_down = false);

// BMP with a 40-byte info header, BI_RGB, 24 or 32 bits per pixel, rows
// bottom-up and padded to 4 bytes; 32-bit files keep the alpha byte.
std::string bmp_file(const Image& image, int bits);

enum class DdsFormat { A8R8G8B8, X8R8G8B8, R5G6B5, DXT1, DXT3, DXT5 };

// A DDS file of one image and its mip chain (level 0 first, each level half
// the previous one, at least 1). A single level writes the mip count 0.
std::string dds_file(DdsFormat format, const std::vector<Image>& levels);

// A cube-map DDS: six faces in the order +X, -X, +Y, -Y, +Z, -Z, each a mip
// chain of square levels as for dds_file.
std::string dds_cube_file(DdsFormat format, const std::vector<std::vector<Image>>& faces);

// The bytes of one level as the DDS format stores it: packed rows for the
// uncompressed formats, 4 x 4 blocks left to right, top to bottom for DXT
// (edges padded by repeating the last column and row).
std::string dds_level_bytes(DdsFormat format, const Image& level);

// Box-filtered mip chain from `image` down to 1 x 1, or `levels` levels when
// above 0.
std::vector<Image> mip_chain(const Image& image, int levels = 0);

// Block encoders over 16 pixels given row by row. The colour part takes the
// two extreme colours (as R5G6B5) as end points and maps each pixel to the
// nearest of the four interpolated colours; DXT1 switches to its
// three-colour mode with index 3 as transparent when a pixel's alpha is
// below 128. DXT3 stores alpha >> 4; DXT5 uses the alpha extremes with six
// interpolated steps.
std::string dxt1_block(const std::uint32_t pixels[16]);
std::string dxt3_block(const std::uint32_t pixels[16]);
std::string dxt5_block(const std::uint32_t pixels[16]);

// 0xAARRGGBB as R5G6B5 (top bits of each channel).
std::uint16_t to_r5g6b5(std::uint32_t argb);

}  // namespace datagen
