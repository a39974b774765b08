#pragma once
// What the model tests share: files written by the datagen writers into a
// temporary working folder, the bone-name registry with its fixed names, and
// a check that every test gives back the tracked heap blocks it took.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/model/bone_tree.h"
#include "tests/support/temp_dir.h"

namespace model_test {

// A file image in memory under a name, as the model loaders hand it over.
struct Image {
    std::string bytes;
    FileMem file;
    explicit Image(std::string b, const char* name = "ANIM\\TEST.AM3") : bytes(std::move(b)) {
        file.open_mem(bytes.data(), i32(bytes.size()), false, false);
        std::strncpy(file.name, name, sizeof(file.name) - 1);
    }
};

// Writes a file of `dir` named in the system's form (backslashes).
inline void put_file(TempDir& dir, std::string system_path, const std::string& bytes) {
    for (char& c : system_path)
        if (c == '\\') c = '/';
    dir.write(system_path, bytes);
}

// A test inside its own working folder with the bone-name registry filled.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        bone_name_res.init_fixed();
        cwd = new ScopedCwd(dir.path());
        blocks = mem.block_count();
    }
    void TearDown() override {
        EXPECT_EQ(mem.block_count(), blocks) << "the test left blocks on the tracked heap";
        delete cwd;
        bone_name_res.deinit();
    }
    void put(const std::string& system_path, const std::string& bytes) { put_file(dir, system_path, bytes); }
    TempDir dir;
    ScopedCwd* cwd = nullptr;
    i32 blocks = 0;
};

}  // namespace model_test
