#pragma once
// Saves the code page state for one test and restores it afterwards, so a
// test that switches the text mode leaves single-byte text for the others.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/code_page.h"

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_routines = char_routines;
        saved_unit = char_unit_size;
        std::memcpy(saved_leads, lead_byte_table, sizeof saved_leads);
        saved_mb = mb_code_page;
    }
    void TearDown() override {
        char_routines = saved_routines;
        char_unit_size = saved_unit;
        std::memcpy(lead_byte_table, saved_leads, sizeof saved_leads);
        mb_code_page = saved_mb;
    }

    // Switches to a mode without the message an unsupported code page shows.
    static void use_mode(int mode, const char* leads = "81-9f,e0-fc") {
        testing::internal::CaptureStderr();
        set_code_page("", 0, mode, leads);
        testing::internal::GetCapturedStderr();
    }

private:
    const CharRoutines* saved_routines = nullptr;
    int saved_unit = 1;
    unsigned char saved_leads[256] = {};
    MbCodePage saved_mb = {};
};
