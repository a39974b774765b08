#pragma once
// The opinions customers form of a restaurant while they visit it. A
// customer, or a staff member serving it, asks whether a rule of
// RESOURCE\OPINION.RES holds; when one of its conditions does, a record ties
// the rule, that condition, the customer and the restaurant together and the
// restaurant's complaint level rises by the condition's seriousness. A
// customer keeps one opinion per rule and replaces it only by a more serious
// one. The restaurant lists its opinions until its day ends; the customer
// lists its own until it leaves the floor. Records are addressed by their
// slot in `opinion_array`, so that the two lists and a saved game can keep
// plain 16-bit indices.
#include "engine/base/dyn_array.h"
#include "engine/base/record_pool.h"
#include "game/state/opinion_eval.h"
#include "game/state/opinion_ids.h"

class Firm;
class UnitCustomer;

struct Opinion {
    i16 opinion_id;  // the rule in opinion_res
    u16 index;       // the record's own slot
    i8 condition;    // 1-based condition of the rule that holds; 0 none
    i16 unit_id;     // the customer; 0 once it has left its floor
    i16 firm_id;
    char* text;  // owned; null when the condition's text serves unchanged
    u8 pooled;   // the block is the array's, with a text room behind it

    const OpinionInfo* get_rule() const { return opinion_res.get(opinion_id); }
    const OpinionCondition* get_condition() const;
    const char* get_text() const;
    // The seriousness of the condition that holds; 0 with none.
    i8 seriousness() const;
    void evaluate(UnitCustomer& customer);
};

class OpinionArray {
public:
    static constexpr i32 kGrowStep = 50;
    // A text up to this long (with its end) lives in its record's block.
    static constexpr i32 kTextRoom = 128;

    OpinionArray() : pool(i32(sizeof(Opinion)) + kTextRoom) { records.init(i32(sizeof(Opinion*)), kGrowStep, 0, 0); }
    ~OpinionArray() { deinit(); }
    OpinionArray(const OpinionArray&) = delete;
    OpinionArray& operator=(const OpinionArray&) = delete;

    void init() {}
    void deinit();

    Opinion* get(i32 index) const;
    i32 live_count() const;

    // Forms the opinion of rule `id` when it holds for the customer; the new
    // record's index, 0 when none was recorded.
    u16 add_customer_opinion(i16 id, UnitCustomer& customer);
    // The customer (a unit id) judges the service of a captain, server or
    // receptionist: the staff member is the judged one while the customer
    // forms the staff-skill opinion. Nothing when the customer is gone or no
    // customer.
    void judge_staff(i16 staff_unit, i16 customer_unit);
    // A record of the three values, listed by its firm and its customer.
    i16 add(i16 id, i16 unit_id, i16 firm_id);
    bool format_opinion_text(i32 index, UnitCustomer& customer);
    void del(i32 index);
    // Evaluates again every record of the class and type (0 any), except
    // those of rule `excluded`, and deletes those that no longer hold.
    void reevaluate(u8 class_filter, u8 type_filter, i16 excluded);

    // The customer leaves its floor: its opinions stay with the firm, each
    // without its customer, and its own list empties.
    void release_customer(UnitCustomer& customer);
    // Deletes every opinion of the firm, from the last of its list.
    void delete_firm_opinions(Firm& firm);

    // Adds a loaded record, which must land in slot `index`; false when not.
    bool add_loaded(Opinion* opinion, i32 index);
    // Makes room for `n` more opinions, so that forming them allocates
    // nothing (a guest's arrival makes room for what its visit may form).
    void reserve(i32 n);

    DynArrayB records;  // Opinion pointers; the index is the slot
    // The staff member whose service is being judged (STAFF_SKILL, rule 33).
    i16 judged_staff = 0;

private:
    RecordPool pool;
};

extern OpinionArray opinion_array;
