/*
 * Copies the locked back buffer into a vector for pixel checks, then optionally saves it as a
 * picture. Failures are recorded without ending the test, and the caller still gets width * height
 * words.
 */
#pragma once
// The device's back buffer read back as 0xAARRGGBB words, row 0 on top; with
// VANTRELLO_IMAGE_DIR set it is also written there as "device_gl_<name>.bmp"
// for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/device/sys3d.h"
#include "tools/datagen/texture_writer.h"

inline std::vector<u32> read_back_buffer(int width, int height, const std::string& name) {
    // An early return hands back this fill, which masks to 0xADBEEF and so cannot pass for cleared
    // black.
    std::vector<u32> out(size_t(width) * size_t(height), 0xDEADBEEFu);
    D3DLOCKED_RECT locked = {};
    EXPECT_NE(sys3d.back_buffer, nullptr);
    if (!sys3d.back_buffer) return out;
    EXPECT_EQ(sys3d.back_buffer->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (!locked.pBits) return out;
    // Source rows lie Pitch bytes apart, which may exceed the 2560 bytes copied for a width of
    // 640, so one single copy could skew the picture.
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[size_t(y) * size_t(width)], static_cast<const u8*>(locked.pBits) + y * locked.Pitch,
                    size_t(width) * 4);
    sys3d.back_buffer->UnlockRect();
    if (const char* dir = std::getenv("VANTRELLO_IMAGE_DIR"); dir && dir[0] && !name.empty()) {
        datagen::Image image;
        image.width = width;
        image.height = height;
        image.pixels.assign(out.begin(), out.end());
        const std::string path = std::string(dir) + "/device_gl_" + name + ".bmp";
        const std::string bytes = datagen::bmp_file(image, 24);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        } else {
            ADD_FAILURE() << "cannot write " << path;
        }
    }
    return out;
}
