#pragma once
// The city view started in a 40 x 30 city of the city tests' set (10240 x
// 7680 units) on a 640 x 480 display, with the keys the cities and the view
// read and the virtual clock: the base of the city view's tests and of the
// editor's tests that go through the view.
#include <gtest/gtest.h>

#include "engine/device/display_mode.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/cityview/view_control.h"
#include "platform/clock.h"
#include "tests/game/city/city_fixture.h"

// The keys the cities read, and the city view's own.
inline constexpr char kCityViewGamePlay[] =
    "{CITY}\n[RENTINX]80\n"
    "{GAMEPLAY}\n[MCOUNTER]3\n"
    "{DEMAND}\n[AVEORAT]50\n[MULTIEF]10\n[MAXADDDE]20\n"
    "{BUILDING}\n[LACOCON1]0.5\n[LACOCON2]1\n[AVLACORG]1\n[ACLACOCO]2\n"
    "{LANDCOST}\n[perUnit]100\n"
    "{BUILCOST}\n[perUnit1]1000\n[perUnit2]400\n[VIEWMULT]10\n"
    "{MAINTAIN}\n[MAINCON1]3\n"
    "{MOUSELIM}\n[scoffset]100/200\n[min_vdir]20/15\n[max_vdir]80/85\n[minCamDs]400/800\n"
    "[maxCamDs]2400/6000\n[boundEye]T/F\n[perspfld]1.25\n"
    "{DEF_CAM}\n[def_x]1000\n[def_y]1500\n[def_z]30\n[def_hDir]0.5\n[def_vDir]0.7\n[cam_dist]2000\n"
    "[perspfld]1.25\n"
    "{CITYV_3D}\n[far_clip]9000\n[nearclip]12\n[ear_clip]30000\n[eearclip]40\n"
    "{MOUSEVAR}\n[moveTime]0\n[decelPer]0.5\n[sc-lr-mf]0.01/0.02\n[sc-ed-mf]0.05/0.1\n[sc-lr-mt]0/0\n"
    "[sc-ed-mt]0/0\n[sc-lr-ap]0/0\n[sc-ed-ap]0/0\n[sc-lr-dp]1/1\n[sc-ed-dp]1/1\n[zm-mw-mf]0.5/20\n"
    "[zm-sd-mf]3/4\n[rt-xh-mf]0.005/0.01\n[rt-yv-mf]0.002/0.003\n~";

class CityViewFixture : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        game_play_res.free();
        game_play_res.parse_text(kCityViewGamePlay, i32(sizeof kCityViewGamePlay - 1));
        reset_city_camera_limits();
        reset_view_control_constants();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(500000);
        saved_display = current_display_mode;
        current_display_mode = *get_display_mode(0);  // 640 x 480
        BaseView::create_actor_list();
        city_view.init();
        city_id = add_test_city(40, 30);
        city_view.change_city(i16(city_id));
    }
    void TearDown() override {
        city_view.deinit();
        city_view.city_index = 0;
        city_view.mode = 0;
        BaseView::destroy_actor_list();
        current_display_mode = saved_display;
        plat::use_virtual_clock(false);
        CityFixture::TearDown();
    }

    i32 city_id = 0;
    DisplayMode saved_display{};
};
