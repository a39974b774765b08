#pragma once
// The named variables that event scripts set and read during a campaign,
// saved with the game: 49-byte entries of name, type and value text in a
// list whose freed slots are taken again by the next variable.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

enum CampaignVarType : u8 { CAMPAIGN_VAR_INT = 1, CAMPAIGN_VAR_FLOAT = 2, CAMPAIGN_VAR_TEXT = 3 };

#pragma pack(push, 1)
struct CampaignVar {
    char name[16];  // at most 15 characters
    u8 type;
    char value[32];  // at most 31 characters: "%d" for integers, "%f" for floats
};
#pragma pack(pop)
static_assert(sizeof(CampaignVar) == 49, "a campaign variable is saved as 49 bytes");

class CampaignVarList {
public:
    static constexpr i32 kGrowStep = 5;

    CampaignVarList();
    ~CampaignVarList() { clear(); }
    CampaignVarList(const CampaignVarList&) = delete;
    CampaignVarList& operator=(const CampaignVarList&) = delete;

    void init() {}
    i32 add(const char* name);
    // A new entry whatever entries the name has already.
    i32 set(const char* name, u8 type, const char* value);
    // The newest entry of the name, ignoring case; 0 when none.
    i32 find(const char* name) const;
    void set_value(const char* name, u8 type, const char* value);
    const char* get_value(const char* name, u8 type) const;
    void remove(i32 index);
    void remove_by_name(const char* name);
    void clear();

    CampaignVar* get(i32 index) const;
    i32 slot_count() const { return list.count; }

    // CampaignVar pointers; a saved game writes and reads the slots whole.
    DynArrayB list;
};

extern CampaignVarList campaign_var_list;
