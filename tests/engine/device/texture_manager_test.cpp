/*
 * Runs the global texture manager on files in a temporary working folder, with the headless device
 * behind it. A test that needs the manager writes its files first and then calls start(), which
 * sets the quality and initialises the texture directory and the manager; load() then finds names
 * through that directory. Background tests also start the async loader, wait for the reads and let
 * the manager finish the textures. Manager, directory, loader and config are globals that outlive
 * a test, so the fixture takes them down in a fixed order.
 */
#include "engine/device/texture_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/device/texture_directory.h"
#include "platform/sync.h"
#include "tests/engine/device/texture_fixture.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

std::string tga(u32 argb = 0xFF336699u, int size = 4) {
    return datagen::tga_file(datagen::solid_image(size, size, argb), 32, false);
}

class ManagerTest : public texture_test::DeviceTest {
protected:
    // An ASSERT in the base SetUp returns from that function alone, so the check for a fatal
    // failure keeps this one from going on without a device.
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        game_config.texture_quality = 1;
    }
    // Textures go first, while `sys3d` still exists: the base TearDown shuts the device layer down
    // and then compares the live object count with the baseline. Some tests have called deinit()
    // already and many did not start the loader, so these calls must accept both.
    void TearDown() override {
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        DeviceTest::TearDown();
    }
    void start(i32 quality = 1) {
        game_config.texture_quality = u8(quality);
        texture_directory.init();
        texture_manager.init();
    }
    // Waits (alertably) until every pending request has finished reading.
    void wait_read() {
        // Up to 500 rounds of 5 ms, about 2.5 seconds of sleep before the test fails. Finished
        // requests stay in `pending` until the manager completes them, so the list does not shrink
        // during the wait.
        for (int i = 0; i < 500; i++) {
            bool all = true;
            for (i32 k = 0; k < texture_manager.pending.count; k++)
                if (!texture_manager.pending.items[k]->load_request->is_done()) all = false;
            if (all) return;
            plat::sleep_alertable(5);
        }
        FAIL() << "background reads did not finish";
    }
};

}  // namespace

TEST_F(ManagerTest, LoadsByNameSharedAcrossLetterCase) {
    tmp.write("TEXTURE/ITEM/WALL.TGA", tga());
    start();
    EXPECT_EQ(texture_manager.load(nullptr, 1, false, false), nullptr);
    EXPECT_EQ(texture_manager.load("nothing", 1, false, false), nullptr);
    TextureBase* a = texture_manager.load("wall", 1, false, false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->is_ready());
    EXPECT_EQ(a->kind_code, 1u);
    EXPECT_STREQ(a->name, "wall");
    TextureBase* b = texture_manager.load("WALL", 1, false, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->ref_count, 2);
    // Asked again as a cube map: the image is returned.
    EXPECT_EQ(texture_manager.load("Wall", 2, false, false), a);
    EXPECT_EQ(a->ref_count, 3);
    EXPECT_EQ(texture_manager.load("wall2", 7, false, false), nullptr);
    EXPECT_GT(texture_manager.memory_total(), 0u);
    for (int i = 0; i < 3; i++) texture_manager.release(a);
}

TEST_F(ManagerTest, QualityOrdersTheFolders) {
    tmp.write("TEXTURE/ITEM/WALL.TGA", tga());
    tmp.write("TEXTUREL/WALL.DDS",
              datagen::dds_file(datagen::DdsFormat::A8R8G8B8, {datagen::solid_image(4, 4, 0xFF000000u)}));
    datagen::write_res_lx(
        tmp.file("TEXTUREH/PACK/t.res"),
        {{"roof.dds", datagen::dds_file(datagen::DdsFormat::DXT1, {datagen::solid_image(8, 8, 0xFF00FF00u)})}});
    tmp.write("TEXTURE/ITEM/ROOF.TGA", tga());
    start(1);
    EXPECT_STREQ(texture_directory.find("wall", nullptr, nullptr, false), "TEXTURE\\ITEM\\WALL.TGA");
    // A container record below TEXTUREH wins over the loose file whatever the quality.
    TextureBase* roof = texture_manager.load("roof", 1, false, false);
    ASSERT_NE(roof, nullptr);
    EXPECT_TRUE(roof->is_ready());
    EXPECT_EQ(roof->alpha_bits(), 1);  // the DXT1 record, not the TGA
    texture_manager.release(roof);
    texture_manager.deinit();
    // Running the directory's init() again with quality 0 changes the search order: at 1 TEXTURE
    // came before TEXTUREL, now it is the other way round.
    start(0);
    EXPECT_STREQ(texture_directory.find("wall", nullptr, nullptr, false), "TEXTUREL\\WALL.DDS");
}

TEST_F(ManagerTest, MissingQualityFoldersAreSkipped) {
    tmp.write("INT6X4/INTERFACE/BUTTON.TGA", tga());
    tmp.write("TEXTUREH/SKY.TGA", tga());
    start(1);
    EXPECT_STREQ(texture_directory.find("sky", nullptr, nullptr, false), "TEXTUREH\\SKY.TGA");
    EXPECT_STREQ(texture_directory.find("INTERFACE\\button", nullptr, nullptr, false), "INT6X4\\INTERFACE\\BUTTON.TGA");
    EXPECT_EQ(texture_directory.groups[0].folder_count, 2);  // INT6X4 and TEXTUREH
}

// purge(n) returns how many textures are still cached. With n = 2 a released texture survives two
// purges and is destroyed by the third; loading it in between starts the count afresh.
TEST_F(ManagerTest, CacheKeepsReleasedTexturesForTwoPurges) {
    tmp.write("TEXTURE/A.TGA", tga());
    start();
    TextureBase* a = texture_manager.load("a", 1, false, false);
    texture_manager.release(a);
    EXPECT_EQ(texture_manager.cache.count, 1);
    EXPECT_EQ(texture_manager.purge(2), 1);
    EXPECT_EQ(texture_manager.load("A", 1, false, false), a);  // the same object, not reloaded
    texture_manager.release(a);
    // The purge before the reload no longer counts: if it did, the next one would be the third and
    // destroy the texture.
    EXPECT_EQ(texture_manager.purge(2), 1);
    EXPECT_EQ(texture_manager.purge(2), 1);
    EXPECT_NE(texture_manager.find("a"), nullptr);
    EXPECT_EQ(texture_manager.purge(2), 0);
    EXPECT_EQ(texture_manager.find("a"), nullptr);

    // Caching off: the last release destroys at once.
    a = texture_manager.load("a", 1, false, false);
    texture_manager.caching = 0;
    texture_manager.release(a);
    texture_manager.caching = 1;
    EXPECT_EQ(texture_manager.find("a"), nullptr);
    EXPECT_EQ(texture_manager.cache.count, 0);

    a = texture_manager.load("a", 1, false, false);
    texture_manager.release(a);
    EXPECT_EQ(texture_manager.purge(0), 0);
    EXPECT_EQ(texture_manager.find("a"), nullptr);
}

TEST_F(ManagerTest, NamesSharedAndCut) {
    start();
    TextureBase* a = texture_manager.create_texture_2d();
    TextureBase* b = texture_manager.create_texture_2d();
    TextureBase* c = texture_manager.create_texture_2d();
    EXPECT_EQ(texture_manager.unnamed.count, 3);
    a->set_name("same");
    // Two objects may share a name, here apart in letter case only. Releasing `b` must take out
    // that very object, so the search for "same" still gives `a`.
    b->set_name("SAME");
    c->set_name("other");
    EXPECT_EQ(texture_manager.unnamed.count, 0);
    EXPECT_EQ(texture_manager.named.count, 3);
    // With caching on, a released texture could still be found by name and the check for null
    // below would fail.
    texture_manager.caching = 0;
    texture_manager.release(b);
    EXPECT_EQ(texture_manager.find("same"), a);
    texture_manager.release(a);
    EXPECT_EQ(texture_manager.find("same"), nullptr);
    EXPECT_EQ(texture_manager.find("other"), c);
    c->set_name("");
    EXPECT_EQ(texture_manager.unnamed.count, 1);
    EXPECT_EQ(texture_manager.named.count, 0);
    // 70 characters go in and 64 are stored. The search with all 70 still succeeds, so it has to
    // apply the same limit.
    std::string long_name(70, 'n');
    c->set_name(long_name.c_str());
    EXPECT_EQ(std::string(c->name), std::string(64, 'n'));
    EXPECT_EQ(texture_manager.find(long_name.c_str()), c);
    texture_manager.release(c);
    texture_manager.caching = 1;
}

TEST_F(ManagerTest, BackgroundLoadsCompleteTwoPerFrame) {
    for (int i = 0; i < 5; i++) tmp.write("TEXTURE/T" + std::to_string(i) + ".TGA", tga(0xFF000000u + i));
    async_file_loader.start();
    start();
    TextureBase* t[5];
    for (int i = 0; i < 5; i++) {
        // The third argument asks for a background load: the texture comes back at once, not yet
        // ready, and the load holds a reference of its own.
        t[i] = texture_manager.load(("t" + std::to_string(i)).c_str(), 1, true, false);
        ASSERT_NE(t[i], nullptr);
        EXPECT_EQ(t[i]->ref_count, 2);  // the caller's and the load's
        EXPECT_FALSE(t[i]->is_ready());
        EXPECT_EQ(t[i]->load_request->priority, 110);
    }
    // The five reads are finished before the update, so the two completions below come from the
    // limit per call and not from slow files.
    wait_read();
    texture_manager.update_loads(false);
    EXPECT_EQ(texture_manager.pending.count, 3);
    int ready = 0;
    for (auto* x : t) ready += x->is_ready();
    EXPECT_EQ(ready, 2);
    // With true the limit is lifted: the 3 loads still pending complete in one call, and each
    // gives back its own reference.
    texture_manager.update_loads(true);
    EXPECT_EQ(texture_manager.pending.count, 0);
    for (auto* x : t) {
        EXPECT_TRUE(x->is_ready());
        EXPECT_EQ(x->ref_count, 1);
        texture_manager.release(x);
    }
}

TEST_F(ManagerTest, UrgentLoadsGoFirst) {
    for (int i = 0; i < 3; i++) tmp.write("TEXTURE/U" + std::to_string(i) + ".TGA", tga());
    async_file_loader.start();
    start();
    TextureBase* t[3];
    for (int i = 0; i < 3; i++) t[i] = texture_manager.load(("u" + std::to_string(i)).c_str(), 1, true, false);
    // The pending list is in address order: the last one would be served last.
    ASSERT_EQ(texture_manager.pending.count, 3);
    TextureBase* last = texture_manager.pending.items[2];
    EXPECT_EQ(last->make_urgent(100), 100);
    EXPECT_EQ(last->urgent_countdown, 2);
    EXPECT_EQ(last->load_request->priority, 100);
    wait_read();
    texture_manager.update_loads(false);
    // One update completes two loads. Without the urgent mark these would be items 0 and 1; with
    // it the third item is served together with one of the others, and the load left over has a
    // countdown of 0.
    EXPECT_TRUE(last->is_ready());
    EXPECT_EQ(texture_manager.pending.count, 1);
    EXPECT_EQ(texture_manager.pending.items[0]->urgent_countdown, 0);
    texture_manager.wait_for_loads();
    for (auto* x : t) {
        EXPECT_TRUE(x->is_ready());
        EXPECT_EQ(x->make_urgent(100), 0);
        texture_manager.release(x);
    }
}

TEST_F(ManagerTest, ReleasedDuringLoadLivesUntilCompletionThenCaches) {
    tmp.write("TEXTURE/LATE.TGA", tga());
    async_file_loader.start();
    start();
    TextureBase* t = texture_manager.load("late", 1, true, false);
    // The count goes from 2 to 1: the load's own reference keeps the texture alive and findable,
    // and out of the cache, while the read is under way.
    texture_manager.release(t);
    EXPECT_EQ(texture_manager.find("late"), t);
    EXPECT_EQ(texture_manager.cache.count, 0);
    // Completion happens inside the alertable waits of wait_for_loads.
    texture_manager.wait_for_loads();
    EXPECT_TRUE(t->is_ready());
    // Completion gives up the last reference in use, so the texture moves to the cache, which
    // keeps it with a count of 1.
    EXPECT_EQ(texture_manager.cache.count, 1);
    EXPECT_EQ(t->ref_count, 1);
}

// The file is found by its name, so load() hands out a texture before the contents are examined.
// Bad contents show up at completion: the object stays unready but valid and still has to be
// released. Without the background flag such a file ends the program, as UnreadableTextureIsFatal
// shows.
TEST_F(ManagerTest, FailedBackgroundLoadLeavesTextureWithoutDevice) {
    tmp.write("TEXTURE/BAD.TGA", "not an image at all");
    async_file_loader.start();
    start();
    TextureBase* t = texture_manager.load("bad", 1, true, false);
    texture_manager.wait_for_loads();
    EXPECT_FALSE(t->is_ready());
    EXPECT_EQ(t->device_texture, nullptr);
    texture_manager.release(t);
}

TEST_F(ManagerTest, CubeAndBumpLoads) {
    tmp.write("TEXTURE/ENV#3D#.DDS",
              datagen::dds_cube_file(datagen::DdsFormat::A8R8G8B8, std::vector<std::vector<datagen::Image>>(
                                                                       6, {datagen::solid_image(4, 4, 0xFFFFFFFFu)})));
    tmp.write("TEXTURE/HEIGHT.TGA", tga(0xFF808080u, 8));
    start();
    TextureBase* cube = texture_manager.load("env#3d#", 2, false, false);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->kind_code, 2u);
    EXPECT_EQ(cube->has_translucent_alpha(), 0);
    TextureBase* bump = texture_manager.load("height", 3, false, false);
    ASSERT_NE(bump, nullptr);
    // Kind 3 was asked for, yet kind_code is 2, the same as the cube map's, so kind_code alone
    // cannot tell the two apart.
    EXPECT_EQ(bump->kind_code, 2u);
    EXPECT_TRUE(bump->is_ready());
    D3DSURFACE_DESC d;
    static_cast<TextureBumpEnv*>(bump)->texture->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, D3DFMT_V8U8);
    texture_manager.release(cube);
    texture_manager.release(bump);
}

TEST_F(ManagerTest, UnreadableTextureIsFatal) {
    tmp.write("TEXTURE/BROKEN.TGA", "garbage");
    start();
    // EXPECT_EXIT runs the load in a child process and matches its stderr, so the exit does not
    // end this program or touch its device.
    EXPECT_EXIT(texture_manager.load("broken", 1, false, false), ::testing::ExitedWithCode(254),
                "not capable of running Vantrello 2");
}

TEST_F(ManagerTest, FileHasAlpha) {
    EXPECT_EQ(TextureManager::file_has_alpha("NOWHERE\\x.Tga"), 1);
    EXPECT_EQ(TextureManager::file_has_alpha("NOWHERE\\x.bmp"), 0);
    datagen::Image img = datagen::solid_image(4, 4, 0xFF000000u);
    // A DDS is judged by its pixel format and not by its pixels: the same opaque image gives 1 as
    // DXT5 or A8R8G8B8, and 0 as DXT1 or R5G6B5.
    tmp.write("d1.dds", datagen::dds_file(datagen::DdsFormat::DXT1, {img}));
    tmp.write("d5.dds", datagen::dds_file(datagen::DdsFormat::DXT5, {img}));
    tmp.write("argb.dds", datagen::dds_file(datagen::DdsFormat::A8R8G8B8, {img}));
    tmp.write("rgb.DDS", datagen::dds_file(datagen::DdsFormat::R5G6B5, {img}));
    // Four bytes with no header behind them name no pixel format, which counts as no alpha.
    tmp.write("short.dds", "DDS ");
    EXPECT_EQ(TextureManager::file_has_alpha("d1.dds"), 0);
    EXPECT_EQ(TextureManager::file_has_alpha("d5.dds"), 1);
    EXPECT_EQ(TextureManager::file_has_alpha("argb.dds"), 1);
    EXPECT_EQ(TextureManager::file_has_alpha("rgb.DDS"), 0);
    EXPECT_EQ(TextureManager::file_has_alpha("short.dds"), 0);
}

TEST_F(ManagerTest, FindFile) {
    tmp.write("F/X.TGA", "1");
    tmp.write("F/X.DDS", "1");
    tmp.write("F/SUB/Y.BMP", "1");
    tmp.write("F/SUB/X.DDS", "1");
    tmp.write("F/A/Z.TGA", "1");
    char out[260];
    // X exists three times. The given folder comes before its subfolders, and in it the DDS comes
    // before the TGA.
    ASSERT_TRUE(TextureManager::find_file("X", "F", out));
    EXPECT_STREQ(out, "F\\X.DDS");
    ASSERT_TRUE(TextureManager::find_file("Y", "F", out));
    EXPECT_STREQ(out, "F\\SUB\\Y.BMP");
    ASSERT_TRUE(TextureManager::find_file("Z", "F", out));
    EXPECT_STREQ(out, "F\\A\\Z.TGA");
    EXPECT_FALSE(TextureManager::find_file("W", "F", out));
}

TEST_F(ManagerTest, DeinitReleasesEverything) {
    tmp.write("TEXTURE/KEEP.TGA", tga());
    start();
    texture_manager.load("keep", 1, false, false);
    // A render target without a name covers the `unnamed` list and also sits in the listener list
    // of `sys3d`. deinit() must take it out of both, or a later reset would reach a destroyed
    // object.
    TextureRenderTarget* rt = texture_manager.create_render_target();
    ASSERT_EQ(rt->create(16, 16, 1, 1), 1);
    texture_manager.deinit();
    EXPECT_EQ(texture_manager.named.count, 0);
    EXPECT_EQ(texture_manager.unnamed.count, 0);
    EXPECT_EQ(sys3d.listener_head, nullptr);
}

TEST_F(ManagerTest, LevelOverrideAndContainerBackgroundLoad) {
    tmp.write("TEXTURE/FULL.TGA", tga(0xFF112233u, 16));
    datagen::write_res_lx(
        tmp.file("TEXTURE/PACK.RES"),
        {{"packed.tga", tga(0xFF445566u, 8)},
         {"chain.dds", datagen::dds_file(datagen::DdsFormat::A8R8G8B8,
                                         datagen::mip_chain(datagen::solid_image(8, 8, 0xFF000000u)))}});
    async_file_loader.start();
    start();
    TextureBase* full = texture_manager.load("full", 1, false, false);
    // 16 x 16 halves to 8, 4, 2 and 1, which makes five levels; the 8 x 8 chain below has four.
    EXPECT_EQ(full->level_count, 5u);  // a TGA gets the full chain
    TextureBase* chain = texture_manager.load("chain", 1, false, false);
    EXPECT_EQ(chain->level_count, 4u);  // the DDS header's count
    texture_manager.set_level_override(1);
    EXPECT_EQ(texture_manager.level_override(), 1);
    // With caching on, the next load would return the old object with its five levels instead of
    // building one under the override.
    texture_manager.caching = 0;
    texture_manager.release(full);
    texture_manager.caching = 1;
    full = texture_manager.load("full", 1, false, false);
    EXPECT_EQ(full->level_count, 1u);

    TextureBase* packed = texture_manager.load("packed", 1, true, false);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->level_count, 1u);  // the override is copied at the start of the load
    texture_manager.wait_for_loads();
    EXPECT_TRUE(packed->is_ready());
    EXPECT_EQ(packed->width, 8);
    EXPECT_EQ(packed->level_count, 1u);
    for (TextureBase* t : {full, chain, packed}) texture_manager.release(t);
}
