#pragma once
// A stand-in for the game's tips list, for the tips panel's tests and
// benchmark: the tips that came up, in order, each of a given tip number;
// tip number n belongs to category n / 10. An instance can be marked gone.
#include <vector>

#include "interface/hud/tips_panel.h"

class TipsList final : public TipsQuery {
public:
    i32 count() const override { return i32(items.size()); }
    TipInstance* get(i32 id) override {
        if (id < 1 || id > count() || gone[size_t(id - 1)]) return nullptr;
        return &items[size_t(id - 1)];
    }
    i32 latest_unread() const override {
        i32 best = 0;
        for (i32 i = 1; i <= count(); ++i) {
            const TipInstance& t = items[size_t(i - 1)];
            if (!gone[size_t(i - 1)] && !t.read && (best == 0 || t.time >= items[size_t(best - 1)].time)) best = i;
        }
        return best;
    }
    i32 category_of(i16 tip) const override { return tip / 10; }
    const char* text_of(i16 tip) const override {
        static const char* const texts[] = {"Hire a second cook before the lunch rush.",
                                            "Guests who wait too long leave without paying.",
                                            "A cheaper menu fills the seats on weekdays."};
        return texts[tip % 3];
    }
    const char* category_name(i32 category) const override {
        static const char* const names[] = {"",      "Staff",   "Customers", "Menu",       "Building",
                                            "Money", "Recipes", "Contests",  "Decoration", "City"};
        return category >= 1 && category <= 9 ? names[category] : "";
    }

    void add(i16 tip, u32 time) {
        items.push_back({i16(items.size() + 1), tip, 0, time});
        gone.push_back(false);
    }
    std::vector<TipInstance> items;
    std::vector<bool> gone;
};
