#pragma once
// Writer of the custom head and body file USERDATA\HEADBODY\HEADBODY.RES:
// "MHBR", u16 version, i16 count, then 82-byte entries of NUL-filled texts.
#include <string>
#include <vector>

namespace datagen {

struct HeadBodyRow {
    std::string body, head, job_code;
    char gender = 'M';
    std::string person;
    unsigned char campaign = 0, free_play = 0;
};

// Texts longer than their fields are cut. `count` overrides the stored entry
// count (for damaged files); -1 stores the number of rows.
std::string head_body_image(const std::vector<HeadBodyRow>& rows, int count = -1, unsigned version = 1);

}  // namespace datagen
