// Textures as the game finds and loads them, on the headless device: the
// texture folders' index (loose files and the records of .RES containers
// found below them), the manager's DDS header sniffing for the level count
// and the alpha question, loading at once or through the background loader,
// and the scan of the loaded pixels for translucency. Byte 0: bits 0-1 the
// file's form (DDS, TGA, BMP, or a container), bit 2 background loading,
// bits 3-4 the kind asked for (image, cube, bump); the rest is the file.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "fuzz/fuzz_support.h"
#include "platform/d3d9.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

constexpr const char* kFolder = "TEXTURE";
constexpr const char* kFiles[4] = {"TEXTURE\\MISC\\FUZZ.DDS", "TEXTURE\\MISC\\FUZZ.TGA", "TEXTURE\\MISC\\FUZZ.BMP",
                                   "TEXTURE\\MISC\\PACK.RES"};
constexpr i32 kKinds[4] = {TextureManager::LOAD_IMAGE, TextureManager::LOAD_CUBE, TextureManager::LOAD_BUMP_ENV,
                           TextureManager::LOAD_IMAGE};

datagen::Image picture(int w, int h) {
    datagen::Image image{w, h, {}};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            image.pixels.push_back(0x11000000u * u32((x + y) % 15) | u32(x * 40) << 16 | u32(y));
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    sys3d.device = fuzz::headless_device();
    using namespace datagen;
    const Image small = picture(4, 4);
    const std::string dds = dds_file(DdsFormat::A8R8G8B8, {small, picture(2, 2), picture(1, 1)});
    const std::string dxt = dds_file(DdsFormat::DXT5, {small});
    const std::string cube = dds_cube_file(DdsFormat::X8R8G8B8, std::vector<std::vector<Image>>(6, {small}));
    const std::string tga = tga_file(small, 32, true);
    const std::string bmp = bmp_file(solid_image(3, 2, 0xFF102030u), 24);
    const std::string pack = res_lx_image({{"FUZZ.DDS", dds}, {"OTHER.TGA", tga}, {"NOTES.TXT", "not a texture"}});
    auto mode = [](int bits) { return std::string(1, char(bits)); };
    fuzz::setup(argc, argv,
                {mode(0) + dds, mode(4) + dds, mode(0) + dxt, mode(8) + cube, mode(16) + dds, mode(1) + tga,
                 mode(5) + tga, mode(2) + bmp, mode(3) + pack, mode(7) + pack});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const u8 form = data[0] & 3;
    const bool background = data[0] & 4;
    const i32 kind = kKinds[(data[0] >> 3) & 3];
    std::error_code ignored;
    std::filesystem::remove_all(fuzz::folder() + "/" + kFolder, ignored);
    fuzz::put(kFiles[form], data + 1, size - 1);
    fuzz::attempt([&] {
        // Textures and the folder index are given back on the way out of a
        // refused input too, before its blocks are: nothing builds up from
        // one input to the next.
        struct Release {
            ~Release() {
                texture_manager.purge(0);
                texture_manager.deinit();
                texture_directory.deinit();
            }
        } release;
        if (form != 3) TextureManager::file_has_alpha(kFiles[form]);
        texture_directory.deinit();
        texture_manager.init();
        if (TextureBase* t = texture_manager.load("FUZZ", kind, background, false)) {
            texture_manager.wait_for_loads();
            t->has_translucent_alpha();
            t->alpha_bits();
            t->memory_size();
            texture_manager.release(t);
        }
        if (form == 3) {
            if (TextureBase* other = texture_manager.load("OTHER", TextureManager::LOAD_IMAGE, false, true))
                texture_manager.release(other);
        }
    });
    return 0;
}
