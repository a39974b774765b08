#pragma once
// The build wizard's last step: the player names the restaurant, from the
// predefined names of its type or typed, and confirms. The step checks the
// name and the cash, asks before rebuilding, then runs the commit that pays,
// clears the site and creates the restaurant (build_rt_commit.cpp).
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/slider.h"
#include "engine/ui2d/text_box.h"

class BmpRes;
class TextureBase;

struct BuildNameRow {
    Button2D button;
    i16 name_id;  // in firm_name_res
};

class BuildRtRrPanel : public Frame2D {
public:
    static constexpr i32 kNameLen = 63;
    static constexpr i32 kShownRows = 11;
    static constexpr i32 kBuiltCue = 12;
    // Why the confirm was refused; OK when the commit may run.
    enum Check : u8 { CHECK_OK = 0, CHECK_NO_NAME, CHECK_NAME_TAKEN, CHECK_NO_CASH };

    BuildRtRrPanel() = default;
    ~BuildRtRrPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void hide();
    void process();
    void build_name_list();
    void pick_free_name();
    void choose_row(i32 row);
    // The confirm's checks in their order.
    Check check_confirm() const;
    // The confirm: refusals open the message box; a rebuild asks first.
    void confirm();
    void commit_sequence();
    // Answers 1 when the site resolved (a restaurant made or not), else 0.
    i32 commit_independent();
    // The commit of the mode; music cue 12 after a restaurant was made.
    i32 commit();
    void set_name(const char* text);

    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;
    u32 close_time = 0;
    u8 rebuild = 0;
    i16 rebuild_firm_id = 0;
    Button2D close_button, confirm_button, cancel_button, left_button, right_button;
    TextBox2D name_box;
    BuildNameRow* rows = nullptr;
    i16 row_count = 0;
    VSlider2D slider;
    u8 drop_open = 0;
    i16 current_row = 1;
    u8 mode = 0;
    i16 created_firm_id = 0;
    char name[kNameLen + 1] = {};
    u8 rows_stale = 1;
    PopUpWin message_box;
    PopUpWin confirm_box;

private:
    void free_rows();
    bool detect_name_box();
};

extern BuildRtRrPanel building_resturant_rename_panel;
extern BmpRes building_resturant_rename_rt_res;
