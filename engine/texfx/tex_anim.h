#pragma once
// Texture animation scripts: each belongs to one model (by name), lists time
// curves and collects stage animators into labelled animations; an animator
// moves the U and V coordinates of one texture stage of one material. The
// scripts are the records of RESOURCE\textran.res and every ".TTI" file
// below RESOURCE\, read once at start-up. Files and animations are numbered
// from 1 in reading order; meshes keep the animation number, actor
// definitions the file number.
#include "engine/base/types.h"
#include "engine/device/texture_animation.h"

class FileTxt;

struct TexAnimStage {
    TexCoordAnimation animator;  // its curves belong to the file
    i32 material;                // 0-based material index of the mesh
    i32 stage;
};

struct TexAnim {
    static constexpr i32 kLabelChars = 50;

    i32 number;
    char model_name[33];
    i16 model_kind;  // -1 until the first animator line
    char label[kLabelChars + 1];
    i32 count;
    i32 capacity;
    TexAnimStage* stages;
};

struct TexAnimFile {
    float version;
    char model_name[33];
    i16 model_kind;  // 0 static, 1 animated
    i32 number;
    i32 anim_count;
    i32 anim_capacity;
    i32* anims;  // animation numbers, sorted by (model name, label)
    i32 curve_count;
    i32 curve_capacity;
    TexelTimeCurve** curves;  // owned
};

class TexAnimRes {
public:
    static constexpr const char* kContainer = "RESOURCE\\textran.res";
    static constexpr const char* kFolder = "RESOURCE\\";

    TexAnimRes() = default;
    ~TexAnimRes() { deinit(); }
    TexAnimRes(const TexAnimRes&) = delete;
    TexAnimRes& operator=(const TexAnimRes&) = delete;

    void init() { load(); }
    void load();
    void load_container(const char* path);
    void load_folder(const char* folder);
    // Reads one script; `where` is the file's path, empty for a record of
    // the container (syntax errors are fatal and name it).
    void parse_file(FileTxt& text, const char* where);
    void build_anim_index();
    void build_file_index();

    // Null when no script belongs to the model.
    TexAnimFile* find_file(const char* model_name) const;
    // The file's only animation whatever the label (for a model kind of 0
    // or 1), else the one with the label (null: the empty label).
    TexAnim* anim_of_file(const TexAnimFile* file, i32 model_kind, const char* label) const;
    // The animation of that model and label; `value` is not compared.
    TexAnim* find_anim(const char* model_name, i32 value, const char* label) const;
    static i32 address_mode(const char* word);

    // Null outside 1..count.
    TexAnim* anim(i32 n) const { return n >= 1 && n <= anim_count ? anims[n - 1] : nullptr; }
    TexAnimFile* file(i32 n) const { return n >= 1 && n <= file_count ? &files[n - 1] : nullptr; }
    void deinit();

    i32* anim_index = nullptr;
    i32* file_index = nullptr;
    TexAnimFile* files = nullptr;
    i32 file_count = 0;
    i32 file_capacity = 0;
    TexAnim** anims = nullptr;
    i32 anim_count = 0;
    i32 anim_capacity = 0;

private:
    void read_curves(FileTxt& text, TexAnimFile* file, const char* where);
    void read_animations(FileTxt& text, TexAnimFile* file, const char* where);
    TexAnim* new_anim(TexAnimFile* file);
    void sort_file_anims(TexAnimFile* file);
    bool anim_less(i32 a, i32 b) const;
};

extern TexAnimRes tex_anim_res;
