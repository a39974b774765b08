/*
 * Turns help/help.txt into RESOURCE/HELP.RES, parsing the whole text before the writer gets the
 * output path.
 */
#include "tools/datagen/bytes.h"
#include "tools/datagen/help_writer.h"

namespace datagen {

void sample_help(const std::string& src_dir, const std::string& out_dir) {
    std::string src = src_dir + "/help/help.txt";
    write_help(out_dir + "/RESOURCE/HELP.RES", parse_help_source(read_file(src), src));
}

}  // namespace datagen
