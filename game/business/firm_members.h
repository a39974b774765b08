#pragma once
// Walks over the firms of a franchise or of a company, skipping ids whose
// firm is gone. The ratings and the day and month closes both sum and
// average over these members; one walk serves them all.
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/group_base.h"
#include "game/city/occupier_array.h"

template <class Fn>
void each_member(const Franchise& fr, Fn fn) {
    for (i32 i = 1; i <= fr.member_count(); ++i)
        if (const Firm* m = fr.get_firm(i)) fn(*m);
}

template <class Fn>
void each_company_firm(const GroupBase& g, Fn fn) {
    for (i32 i = 1; i <= g.firm_count(); ++i)
        if (const Firm* m = occupier_array.get_firm(g.get_firm_id(i))) fn(*m);
}
