// Model and animation files: each input is read as a skinned mesh (".AM1",
// processor and device skinned), an animation source (".AM2") and cache
// (".AMT"), bone data (".AM3") and a sprite text (".SPR"). No device exists
// here, so embedded images make no textures.
#include <string>

#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/text_file.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/skin.h"
#include "engine/model/sprite_def.h"
#include "engine/scene/mesh_load_state.h"
#include "engine/scene/plane.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/model_writer.h"

namespace {

// Each frees what it holds on the way out, a rejected read included.
struct SkinnedMesh {
    Plane mesh{1, 0};
    Skin skin{};
    // The skin goes before the mesh it was read with.
    ~SkinnedMesh() {
        skin.destroy();
        mesh.free();
    }
};
struct Anim {
    AnimDef def{};
    // The state is forced to loaded first, so release sees a loaded definition even where the read
    // gave up half way.
    ~Anim() {
        def.state = AnimDef::STATE_LOADED;
        def.release(false);
    }
};
struct Tree {
    BoneTree tree{};
    ~Tree() { tree.deinit(); }
};
struct Sprite {
    // Stays null until a read succeeds, and the destructor then has nothing to free.
    SpriteDef* def = nullptr;
    ~Sprite() {
        if (def) {
            def->destroy();
            MEM_DEL(def);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    texture_directory.init();
    texture_manager.init();

    datagen::SkinnedMesh skinned;
    skinned.bones = 2;
    datagen::SkinnedMaterial m;
    m.strip = {0, 1, 2, 2, 3};
    datagen::SkinnedVertex v;
    v.influences = {datagen::SkinWeight{0, 1, {1, 0, 0}}, datagen::SkinWeight{1, 1, {0, 1, 0}}};
    // Four copies of one vertex, since the strip and the triangles both use indices up to 3.
    m.vertices = {v, v, v, v};
    m.triangles = {0, 1, 2, 1, 2, 3};
    skinned.materials = {m};
    skinned.textures = {{"skin.tga", ""}};
    skinned.extensions = {{3, std::string("\xFF\xFF\1\0skin.tga", 12) + std::string(12, '\0')}, {7, "\1\0\0\0\1\0"}};
    // Works on a copy, so that skinned keeps its own version number and is still written as the
    // first seed below.
    std::string v50 = [&] {
        datagen::SkinnedMesh list = skinned;
        list.version = 50;
        return datagen::write_skinned_mesh(list);
    }();

    datagen::AnimationSource anim;
    anim.animations = {{"walk", 1, 0, 1000}};
    // Two tracks: one with keys at 0 and 500, and one without keys. The time 250 used when the
    // animation is applied falls between those two keys.
    anim.tracks = {{datagen::rotation_x_key(0, 0.5f, {0, 1, 0}), datagen::rotation_x_key(500, 1, {0, 1, 0})}, {}};
    anim.materials = {{{{0, 1, 1, 1}}, {{0, 0.5f}}}};
    anim.events = {{{1, 2, 3, 4}, -1, "step", 1}};

    datagen::SpriteText sprite;
    sprite.name = "sign";
    sprite.animated = true;
    sprite.animation_lines = {"walk 800 loop"};
    sprite.frames = {{0, "walk", 0, "sign.tga", {0, 0, 8, 8}, {-4, -4}, 1},
                     {1, "walk", 400, "sign.tga", {8, 0, 8, 8}, {}, 2}};

    fuzz::setup(argc, argv,
                {datagen::write_skinned_mesh(skinned), v50, datagen::write_animation_source(anim),
                 datagen::write_bone_data({{0, "bip01", {1, 2}}, {1, "bip01 head", {}}, {2, "", {}}}),
                 datagen::write_sprite_text(sprite)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Opens the input as a memory file and gives it a name with the extension of the format to be
    // read; snprintf cuts the name to the room in file.name.
    auto image = [&](FileMem& file, const char* name) {
        file.open_mem(data, int(size), false, false);
        std::snprintf(file.name, sizeof(file.name), "%s", name);
    };
    // Both ways of skinning get the same bytes. The global switch and the device argument are set
    // from the same value, so they agree in each read; the switch is left at 1 for the readers
    // after the loop.
    for (u8 device : {0, 1}) {
        fuzz::attempt([&] {
            sys3d.gpu_skinning = device;
            FileMem file;
            image(file, "MODEL\\FUZZ.AM1");
            SkinnedMesh m;
            m.mesh.read_skinned(file, &m.skin, device, 0);
        });
        // The same bytes in slices, every budget check over its time.
        fuzz::attempt([&] {
            sys3d.gpu_skinning = device;
            // The mesh, the skin and the state are kept for all the slices. Only the file is
            // reopened, and moved to the resume position the last slice stored; the first slice
            // uses the one from init.
            SkinnedMesh m;
            SkinnedLoadState state;
            state.init();
            for (int calls = 0; calls < 64; calls++) {
                FileMem file;
                image(file, "MODEL\\FUZZ.AM1");
                file.seek(state.resume_position);
                // -1 asks for another slice, anything else is final; the limit of 64 calls ends a
                // load that never gets there.
                if (m.mesh.read_skinned_step(file, &m.skin, &state, device, 0) != -1) break;
            }
            state.free();
        });
    }
    fuzz::attempt([&] {
        // The bone names are a global table that outlives one input, so it is set up again here
        // and before the bone data below.
        bone_name_res.init_fixed();
        FileMem file;
        image(file, "ANIM\\FUZZ.AM2");
        Anim a;
        a.def.read_am2(file);
        Plane mesh(1, 0);
        mesh.alloc(0, 0, 2, 4);
        // read_am2 is called directly here, so the state is set by hand before the name index is
        // built and the animation applied.
        a.def.state = AnimDef::STATE_LOADED;
        a.def.build_name_index();
        // Animations count from 1, so number 1 exists only when the file gave at least one; an
        // accepted file may hold none.
        if (a.def.anim_count > 0) a.def.apply_to_mesh(&mesh, {.animation = 1, .time = 250, .loop = true});
        // This mesh is a bare Plane without one of the wrappers above, so it has to be freed by
        // hand.
        mesh.free();
    });
    fuzz::attempt([&] {
        FileMem file;
        image(file, "ANIM\\FUZZ.AMT");
        Anim a;
        a.def.read_amt(file);
    });
    fuzz::attempt([&] {
        bone_name_res.init_fixed();
        FileMem file;
        image(file, "ANIM\\FUZZ.AM3");
        Tree t;
        t.tree.reset();
        t.tree.read(file);
    });
    fuzz::attempt([&] {
        FileTxt text;
        text.open_mem(reinterpret_cast<const char*>(data), int(size));
        Sprite s;
        s.def = SpriteDef::read(text);
        // A rejected text gives null, so the frames are looked up only in a sprite that was read.
        if (s.def) {
            u8 mirrored = 0;
            i32 count = 0;
            // Sixteen directions, 0 to 15, at time 300, which in the seed lies between the frames
            // at 0 and 400.
            for (i32 d = 0; d < 16; d++) s.def->find_frames(0, d, 300, &mirrored, &count);
        }
    });
    return 0;
}
