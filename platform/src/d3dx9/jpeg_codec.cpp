// JPEG through libjpeg. Its errors unwind by longjmp to the one setjmp
// below; nothing between them owns memory that would then leak (the row
// buffer lives in libjpeg's own pool).
#include "image_codec.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace plat::d3dx {
namespace {

struct ErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1); }

// Warnings are counted by libjpeg; a truncated or corrupt stream only warns
// (and fills the rest with grey), so the caller refuses any warning.
void on_output(j_common_ptr) {}

}  // namespace

bool decode_jpeg(const std::uint8_t* data, size_t size, Picture& out) {
    if (size < 4 || size > 0xFFFFFFFFu) return false;
    jpeg_decompress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = on_error;
    trap.mgr.output_message = on_output;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > kMaxImageSide || info.image_height > kMaxImageSide ||
        (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
         info.jpeg_color_space != JCS_RGB)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::uint32_t width = info.output_width, height = info.output_height;
    out.width = width;
    out.height = height;
    out.format = D3DFMT_X8R8G8B8;
    // Rows are added as they decode, and decoding stops at the first
    // warning: a few bytes claiming a huge picture must not make every row
    // of it be filled in.
    out.argb.clear();
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 3, 1);
    while (info.output_scanline < height) {
        const std::uint32_t y = info.output_scanline;
        if (jpeg_read_scanlines(&info, row, 1) != 1 || trap.mgr.num_warnings != 0) break;
        out.argb.resize(size_t(y + 1) * width);
        std::uint32_t* dst = out.argb.data() + size_t(y) * width;
        for (std::uint32_t x = 0; x < width; x++)
            dst[x] = 0xFF000000u | std::uint32_t(row[0][3 * x]) << 16 | std::uint32_t(row[0][3 * x + 1]) << 8 |
                     row[0][3 * x + 2];
    }
    const bool complete = info.output_scanline == height && out.argb.size() == size_t(width) * height;
    if (complete) jpeg_finish_decompress(&info);
    const bool clean = trap.mgr.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    return complete && clean;
}

}  // namespace plat::d3dx
