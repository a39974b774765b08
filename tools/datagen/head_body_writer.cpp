/*
 * Builds the head and body file in memory: a short header, then the rows as fixed-width entries of
 * 20 + 20 + 8 + 1 + 31 + 1 + 1 = 82 bytes.
 */
#include "tools/datagen/head_body_writer.h"

#include "tools/datagen/bytes.h"

namespace datagen {
namespace {

// A text that fills its field exactly, or is cut to it, has no NUL after it.
void put_field(std::string& out, const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    out += field;
}

}  // namespace

std::string head_body_image(const std::vector<HeadBodyRow>& rows, int count, unsigned version) {
    std::string out = "MHBR";
    put_u16(out, version);
    // Only the stored number changes with an override; all rows are still written.
    put_u16(out, unsigned(count < 0 ? int(rows.size()) : count) & 0xFFFF);
    for (const HeadBodyRow& r : rows) {
        put_field(out, r.body, 20);
        put_field(out, r.head, 20);
        put_field(out, r.job_code, 8);
        put_u8(out, unsigned(r.gender));
        put_field(out, r.person, 31);
        put_u8(out, r.campaign);
        put_u8(out, r.free_play);
    }
    return out;
}

}  // namespace datagen
