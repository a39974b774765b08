#pragma once
// The campaign selection: what the title menu's New game opens. A book over
// the whole screen offers the two campaigns and Back; pointing at a campaign
// shows its description in a dark strip at the bottom. Campaign 1 first
// plays the story place "Intro" and starts when the player leaves it;
// campaign 2 starts at once, after a confirmation while the configuration
// still asks for one.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"

class BmpRes;
class TextureBase;
struct CameraParams;

class SelectCampaignPanel : public Frame2D {
public:
    static constexpr i32 kBookWidth = 1024, kBookDrop = 858, kTitleWidth = 381;
    static constexpr i16 kPopupWidth = 450, kPopupHeight = 150;
    static constexpr i32 kStripHeight = 72;

    SelectCampaignPanel() = default;
    ~SelectCampaignPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void hide();
    void process();
    void choose(i32 campaign);
    void start(i32 campaign);
    // Where the book lies on a W x H screen.
    static void book_position(i32 w, i32 h, i16* left, i16* top, i16* right);

    BmpRes* pictures = nullptr;
    TextureBase* panel_texture = nullptr;
    PopUpWin confirm_popup;
    Button2D campaign1_button;
    Button2D campaign2_button;
    Button2D back_button;
    i16 book_left = 0, book_top = 0, book_right = 0;
    i16 pending_campaign = 0;
    CameraParams* saved_camera = nullptr;
};

extern SelectCampaignPanel select_campaign_panel;
extern BmpRes select_campaign_panel_res;
