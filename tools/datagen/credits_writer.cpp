/*
 * Builds script text from stages held in memory and, as a separate path that does not use that
 * builder, makes the sample set's script by passing its text source through the line-end
 * conversion.
 */
#include "tools/datagen/credits_writer.h"

#include "tools/datagen/bytes.h"
#include "tools/datagen/tex_script_writer.h"

namespace datagen {

std::string credits_script(const std::vector<CreditsStageText>& stages) {
    std::string text;
    for (const CreditsStageText& stage : stages) {
        text += "StageInfo\r\n{\r\n";
        for (const auto& [key, value] : stage) text += "\t" + key + " " + value + "\r\n";
        text += "}\r\n";
    }
    return text;
}

void sample_credits(const std::string& src, const std::string& out) {
    write_file(out + "/RESOURCE/CREDITS.RES", crlf_text(read_file(src + "/credits/CREDITS.txt")));
}

}  // namespace datagen
