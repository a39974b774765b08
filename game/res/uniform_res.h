#pragma once
// Staff uniforms: UNIFORM names an outfit for one job, UNIFTCLS lists the
// cuisine classes whose restaurants may use it and UNIFTMDL the body models
// that wear it. A restaurant picks a uniform per staff kind and a member's
// body comes from its models by gender.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

constexpr i32 UNIFORM_NAME_LEN = 20;

struct Uniform {
    char name[UNIFORM_NAME_LEN + 1];
    i16 number;
    i16 job;                   // 0 when the job table lacks the code
    DynArray cuisine_classes;  // i16, in reverse table order
    DynArray models;           // i16 body numbers, in reverse table order

    void add_cuisine_class(i16 c);
    void add_model(i16 m);
    // Entry n (1-based) of the list; 0 outside it.
    i16 cuisine_class(i32 n) const;
    i16 model(i32 n) const;
    // Position of c, searching from the last entry; 0 when absent.
    i16 find_cuisine_class(i16 c) const;
    // The first body (in UNIFTMDL's order) whose class has the gender: 1
    // male, 2 female; 0 when none.
    i16 model_for_gender(i32 gender) const;
};

class UnifRes {
public:
    static constexpr i32 kListGrowStep = 30;

    UnifRes() = default;
    ~UnifRes() { deinit(); }
    UnifRes(const UnifRes&) = delete;
    UnifRes& operator=(const UnifRes&) = delete;

    void init();
    void deinit();
    Uniform* get(i32 n) const { return &records[n - 1]; }
    // The highest-numbered uniform of that name, ignoring case; 0 when none.
    i16 find(const char* name) const;
    // Appends (as i16) the uniforms from the highest number down whose job
    // is `job` (any for 0) and whose cuisine classes hold `cuisine_class`
    // (any for 0).
    void collect(DynArray& list, i32 job, i32 cuisine_class) const;

    i16 count = 0;
    Uniform* records = nullptr;
    u8 loaded = 0;

private:
    void load_links(const char* table, bool models);
};

// The gender of a model class: classes 1-5 and 11 male, 6-10 female, any
// other male only when its gender letter is "M". 1 male, 2 female.
i32 unit_model_gender(i32 model_class);

extern UnifRes uniform_res;
