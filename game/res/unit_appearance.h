#pragma once
// A person's look: a model class and either one unique model for the whole
// figure or a head on a body, with the textures of each. Customers, staff
// and the walkers on the streets carry one; a visitor record stores it as
// its 19 bytes, so the layout is also a file layout. The pickers choose
// models and textures from the unit model tables (model_res.h).
#include "engine/base/types.h"

#pragma pack(push, 1)
struct UnitAppearance {
    u8 flag;
    i16 model_class;   // M_CLASS row, 0 none
    i16 unique_model;  // M_UNIQ row; 0 for a head on a body
    i16 head_model;
    i16 head_texture;
    i16 body_model;
    i16 body_texture_b;
    i16 body_texture_c;
    i16 extra;  // set by scripted visitors, read by no one here
    i16 body_texture_a;

    void clear();
    // Choose a model of the usage kind (a unit type) for the model class,
    // none of `excluded`; records marked for custom appearances only with
    // `allow_custom`. The weight column picks from the model weight table,
    // which the sample tables do not have: 0 takes every candidate alike.
    void pick_head(i32 usage_kind, const i16* excluded, i32 excluded_count, i32 weight_column, bool allow_custom);
    void pick_body(i32 usage_kind, const i16* excluded, i32 excluded_count, i32 weight_column, bool allow_custom);
    void pick_unique_model(i32 usage_kind);
    void pick_head_texture();
    void pick_body_texture();
    void pick_body_texture_b();
    void pick_body_texture_c();
};
#pragma pack(pop)
static_assert(sizeof(UnitAppearance) == 19, "an appearance is 19 bytes in visitor records and saves");

// Model classes the game treats as customers of each gender.
constexpr i16 kMaleCustomerClass = 2;
constexpr i16 kFemaleCustomerClass = 7;
// The model classes of a man's and a woman's look in a person record.
constexpr i16 kMaleModelClass = 1, kFemaleModelClass = 6;
// Every class a visitor's look takes, so every class a pedestrian shows.
constexpr i16 kVisitorModelClasses[] = {kMaleModelClass, kFemaleModelClass, kMaleCustomerClass, kFemaleCustomerClass};
// The head model class that never gets a head of its own.
constexpr i16 kHeadlessModelClass = 13;

// The candidates of a head (part 1) or body (part 2) choice among the model
// records: usage kind 0 takes any usage. Fills at most `capacity` 1-based
// model numbers and answers how many.
i32 collect_model_candidates(i32 part, i32 usage_kind, i32 model_class, const i16* excluded, i32 excluded_count,
                             bool allow_custom, i16* out, i32 capacity);
