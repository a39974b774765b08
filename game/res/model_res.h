#pragma once
// The unit model tables: model classes (M_CLASS), model textures (M_TEX),
// unique models (M_UNIQ), body models (M_BODY) and head models (M_HEAD) of
// the game set, the bodies and heads of the optional tables
// TEXTURE\M_BODYx.DBF and TEXTURE\M_HEADx.DBF beside the game, and the
// player's custom appearances. A person is a body (skeleton and animations)
// with a head attached, or one unique model for the whole figure; each
// model's actor definition is created the first time a view needs it.
#include "engine/base/types.h"
#include "game/res/table_reader.h"

class ActorDef;
class TextureBase;

constexpr i32 MODEL_NAME_LEN = 20;

struct ModelClass {
    i16 number;
    char name[MODEL_NAME_LEN + 1];
    u8 gender;               // 'M' male
    u8 letters[2];           // stored, not used here
    i16 anim_record;         // in animation_res, 0 when none
    i16 custom_anim_record;  // for the bodies of custom appearances
};

enum ModelTexPart : u8 {
    TEX_PART_NONE,
    TEX_PART_SKIN,
    TEX_PART_U_BODY,
    TEX_PART_L_BODY,
    TEX_PART_HEAD_N,
    TEX_PART_HEAD_H,
    TEX_PART_HEAD_U
};

struct ModelTexInfo {
    i16 number;
    char name[MODEL_NAME_LEN + 1];
    u8 part;
    char texture_file[MODEL_NAME_LEN + 1];  // upper case
    char code[4];                           // upper case
    TextureBase* texture;                   // null until first use

    TextureBase* get_texture();
    void release_texture();
};

// Times of a model's definition: created and last asked for (tick times).
struct ModelUse {
    ActorDef* definition;
    u32 load_time;
    u32 last_use;
};

struct ModelUnique {
    i16 number;
    i16 model_class;
    i16 job;
    char name[MODEL_NAME_LEN + 1];  // file in MODEL\INTERIOR\UNIT\ .
    i16 idle_action;                // a person action row, -1 none
    u8 heavy;
    // A chef model that plays from the extra chef animation set besides the
    // person's: told by its name once at load, not by each person each tick.
    u8 special_chef;
    i16 first_action, second_action;  // person action rows, -1 none
    i32 time_ms;
    i16 third_action;
    ModelUse use;

    ActorDef* get_actor_def();
    void touch();
    void release_actor_def();
    bool release_if_idle();
};

enum ModelSource : u8 { MODEL_FROM_SET = 0, MODEL_FROM_EXTRA = 1, MODEL_FROM_CUSTOM = 2 };

// A body; heads have the same fields (one texture name).
struct ModelPart {
    i16 number;
    i16 model_class;
    i16 job;
    char name[MODEL_NAME_LEN + 1];
    char folder[261];
    i16 texture_level;  // 1 low, 2 medium, 3 high, 0 none
    u8 extra_textures;
    char texture_names[3][MODEL_NAME_LEN + 1];
    u8 source;  // ModelSource
    ModelUse use;
};

struct ModelBody : ModelPart {
    static constexpr u32 kIdleMs = 15000;
    ActorDef* get_actor_def();
    void touch();
    void release_actor_def();
    bool release_if_idle();
};

struct ModelHead : ModelPart {
    static constexpr u32 kIdleMs = 10000;
    ActorDef* get_actor_def();
    void touch();
    void release_actor_def();
    bool release_if_idle();
};

class ModelRes {
public:
    static constexpr const char* kUnitFolder = "MODEL\\INTERIOR\\UNIT\\";
    static constexpr const char* kCustomFolder = "USERDATA\\HEADBODY\\";
    static constexpr const char* kExtraBodies = "TEXTURE\\M_BODYx.DBF";
    static constexpr const char* kExtraHeads = "TEXTURE\\M_HEADx.DBF";
    static constexpr u32 kUniqueIdleMs = 30000;

    ModelRes() = default;
    ~ModelRes() { deinit(); }
    ModelRes(const ModelRes&) = delete;
    ModelRes& operator=(const ModelRes&) = delete;

    void init();
    void deinit();
    void process() {}

    i32 find_class(const char* name) const;
    static i16 texture_level(const char* text);
    i32 find_body(const char* name, i32 model_class) const;
    i32 find_head(const char* name, i32 model_class) const;
    i32 find_unique(const char* name, i32 model_class) const;
    i32 find_texture(const char* file_name) const;
    // The idle action of a unique model: its letter ("A" 6, "B" 7, "F" 8, "P"
    // 0, else -1), a story character's own idle row for "P", and the model's
    // first action row in place of either (but for characters 1 and 10).
    static i16 unique_idle_action(char letter, i32 character, i16 first_action);

    ModelClass* model_class(i32 n) const { return n >= 1 && n <= class_count ? &classes[n - 1] : nullptr; }
    ModelTexInfo* texture(i32 n) const { return n >= 1 && n <= texture_count ? &textures[n - 1] : nullptr; }
    ModelUnique* unique(i32 n) const { return n >= 1 && n <= unique_count ? &uniques[n - 1] : nullptr; }
    ModelBody* body(i32 n) const { return n >= 1 && n <= body_count ? &bodies[n - 1] : nullptr; }
    ModelHead* head(i32 n) const { return n >= 1 && n <= head_count ? &heads[n - 1] : nullptr; }

    i32 class_count = 0;
    ModelClass* classes = nullptr;
    i32 texture_count = 0;
    ModelTexInfo* textures = nullptr;
    i32 unique_count = 0;
    ModelUnique* uniques = nullptr;
    i32 body_count = 0;
    ModelBody* bodies = nullptr;
    i32 head_count = 0;
    ModelHead* heads = nullptr;
    u8 loaded = 0;

private:
    void load_classes();
    void load_textures();
    void load_uniques();
    void load_bodies();
    void load_heads();
    void add_custom_appearances();
};

extern ModelRes model_res;
