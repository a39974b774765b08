// The model directory: packs found below the model folders stand in for
// the model files of the folder they lie in; lookups by path ignore case;
// the pack read last wins; unknown extensions and empty packs add nothing.
#include "engine/model/model_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/mem_file.h"
#include "engine/base/res_lx.h"
#include "engine/model/model_files.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"

namespace {

// Lays out packs and loose files in a temporary folder and scans them afresh for each test, so the
// entry indices depend only on the folders added in SetUp().
class ModelDirTest : public testing::Test {
protected:
    void SetUp() override {
        dir.write("model/x/a.RES", datagen::res_lx_image({{"abc.smo", "first"},
                                                          {"walk.am1", "walk"},
                                                          {"readme.txt", "not a model"},
                                                          {"SUB\\deep.am3", "deep"}}));
        // Holds the same record name as a.RES in another case. It is read after a.RES, so its
        // record must replace the first.
        dir.write("model/x/b.res", datagen::res_lx_image({{"ABC.SMO", "second"}}));
        dir.write("model/x/loose.smo", "on disk");
        dir.write("model/notes.res", datagen::res_lx_image({{"notes.txt", "no model here"}}));
        dir.write("item/sub/c.res", datagen::res_lx_image({{"chair.spr", "sprite"}}));
        dir.write("anim/empty/keep.txt", "");
        // The folder names given to the directory are relative, so the working folder has to
        // change before the scan.
        cwd = std::make_unique<ScopedCwd>(dir.path());
        md.init();
        // The order fixes the indices of the plain folders: item is 0 and model is 3. The trailing
        // backslash on the last one checks that it is stripped.
        for (const char* folder : {"item", "unit", "anim", "model\\"}) md.add_folder(folder, 1, nullptr);
        md.scan(true);
    }
    void TearDown() override { md.deinit(); }

    // Compares with case, so callers give paths as the directory stores them. A missing path gives
    // -1, which the callers' ASSERT_GT(..., 0) catches before the result is used as an index.
    i32 folder_index(const char* path) const {
        for (i32 i = 0; i < md.roots[0].folder_count; ++i)
            if (std::string(md.roots[0].folders[i].path) == path) return i;
        return -1;
    }

    // Members are destroyed in reverse order, so cwd goes before the folder it points into.
    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    ModelDir md;
};

TEST_F(ModelDirTest, FindsRecordsByPathAndExtension) {
    // A path without extension matches a record of a known type. A record in a pack's subfolder is
    // found under the folder of the pack, without SUB. Loose files are not listed, and a bare name
    // without its folder finds nothing.
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"MODEL\\X\\abc.SMO", true},  {"model/x/ABC.smo", true},          {"model\\x\\abc", true},
        {"model\\x\\abc.BDM", false}, {"model\\x\\walk.smo", false},      {"model\\x\\walk.AM1", true},
        {"model\\x\\deep.am3", true}, {"model\\x\\SUB\\deep.am3", false}, {"model\\x\\readme.txt", false},
        {"model\\x\\readme", false},  {"item\\sub\\chair.spr", true},     {"model\\x\\loose.smo", false},
        {"abc.smo", false},
    };
    for (const auto& c : cases) EXPECT_EQ(md.find(c.path) != nullptr, c.found) << c.path;
}

TEST_F(ModelDirTest, ThePackReadLastWinsAndEmptyPacksAreClosed) {
    const ModelDirFile* abc = md.find("model\\x\\abc.smo");
    ASSERT_NE(abc, nullptr);
    const i32 b = folder_index("model\\x\\b.res");
    ASSERT_GT(b, 0);
    // Element 0 belongs to .smo, the extension with index 0.
    EXPECT_EQ(abc->folder[0], b);
    // Records count from 1, so the single record of b.res is number 1.
    EXPECT_EQ(abc->record[0], 1);
    ResLX* pack = md.entry_file(b);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pack->read(1)), size_t(pack->item_size(1))), "second");

    const i32 notes = folder_index("model\\notes.res");
    ASSERT_GT(notes, 0);
    // The pack holds only a .txt record, so it adds no model file; its entry stays in the list,
    // marked done and without an open pack.
    EXPECT_EQ(md.roots[0].folders[notes].pack, nullptr);
    EXPECT_EQ(md.roots[0].folders[notes].pack_state, ModelDir::STATE_DONE);
    EXPECT_EQ(md.entry_file(notes), nullptr);
    EXPECT_EQ(md.entry_file(0), nullptr) << "entry 0 is the first plain folder";
    EXPECT_EQ(md.entry_file(999), nullptr);

    const i32 empty = folder_index("anim\\empty");
    ASSERT_GT(empty, 0);
    EXPECT_EQ(md.roots[0].folders[empty].folder_state, ModelDir::STATE_DONE);
    // The two packs' abc records share one file entry.
    EXPECT_EQ(md.roots[0].file_count, 4) << "abc, walk, deep and chair";
}

TEST_F(ModelDirTest, FoldersRootsAndExtensionsAreKeptOnce) {
    EXPECT_EQ(folder_index("model"), 3) << "stored without its trailing backslash";
    const i32 count = md.roots[0].folder_count;
    // A path already present, in whatever case, gives back its old index and adds no entry.
    EXPECT_EQ(md.add_entry("MODEL", 0, 0, 0), 3);
    EXPECT_EQ(md.roots[0].folder_count, count);
    EXPECT_EQ(md.add_extension(".SMO"), 0);
    EXPECT_EQ(md.add_extension(".bdm"), 7);
    md.add_root("");
    EXPECT_EQ(md.root_count, 1);
    EXPECT_EQ(md.find_root(""), 0);
    EXPECT_EQ(md.find_root("other"), -1);
}

TEST_F(ModelDirTest, ModelFilesComeFromThePacksThenTheDisk) {
    // The loaders ask the global directory.
    model_dir.init();
    // The fixture looks after md only, so this test fills the global directory itself and must
    // deinitialise it at the end.
    for (const char* folder : {"item", "unit", "anim", "model"}) model_dir.add_folder(folder, 1, nullptr);
    model_dir.scan(true);

    EXPECT_TRUE(model_file_exists("MODEL\\X\\WALK.AM1"));
    EXPECT_TRUE(model_file_exists("model\\x\\loose.smo"));
    EXPECT_FALSE(model_file_exists("model\\x\\none.smo"));
    FileMem image;
    // Zero-filled, so the four bytes read below end in a terminator for EXPECT_STREQ.
    char bytes[16] = {};
    ASSERT_TRUE(model_file_open(image, "model\\x\\deep.AM3", true));
    ASSERT_EQ(image.size(), 4);
    ASSERT_TRUE(image.read(bytes, 4));
    EXPECT_STREQ(bytes, "deep");
    // The same image object is opened again, so each opening is paired with a release.
    image.release();
    ASSERT_TRUE(model_file_open(image, "model\\x\\loose.smo", true));
    EXPECT_EQ(image.size(), 7);
    image.release();
    EXPECT_FALSE(model_file_open(image, "model\\x\\none.smo", false));
    model_dir.deinit();
}

}  // namespace
