#pragma once
// The tips browser's view of the game's tips: the tips handed out in this
// game (`tips_array`) with the texts and type names of their tables
// (`tips_res`). A tip's category is its type.
#include "interface/hud/tips_panel.h"

class GameTipsList : public TipsQuery {
public:
    i32 count() const override;
    TipInstance* get(i32 id) override;
    i32 latest_unread() const override;
    i32 category_of(i16 tip) const override;
    const char* text_of(i16 tip) const override;
    const char* category_name(i32 category) const override;
};

extern GameTipsList game_tips_list;
