/*
 * Packs bytes by cutting the input into maximal runs of one value and writing each run either
 * literally or as escape triples.
 */
#include "tools/datagen/rle_writer.h"

namespace datagen {

std::string rle_pack(const std::string& data, std::uint8_t escape) {
    const char e = char(escape);
    std::string out;
    size_t i = 0;
    while (i < data.size()) {
        size_t end = data.find_first_not_of(data[i], i);
        if (end == std::string::npos) end = data.size();
        size_t run = end - i;
        const char v = data[i];
        if (v != e && run <= 2) {
            out.append(run, v);
        } else {
            // Stopping below 256 leaves a count of 1 to 255 for the last triple, never the 0 that
            // ends the data: 256 becomes 255 + 1.
            for (; run >= 256; run -= 255) out += {e, char(255), v};
            out += {e, char(run), v};
        }
        i = end;
    }
    out += {e, '\0'};
    return out;
}

}  // namespace datagen
