/*
 * Builds RESOURCE/CODEPAGE.RES from codepage.txt, which is read whole and parsed before the writer
 * is called, so a throwing parse writes nothing.
 */
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/datagen/codepage_writer.h"
#include "tools/datagen/bytes.h"

namespace datagen {

void sample_codepage(const std::string& src_dir, const std::string& out_dir) {
    std::string src = src_dir + "/codepage.txt";
    std::string text = read_file(src);
    write_codepage(out_dir + "/RESOURCE/CODEPAGE.RES", parse_codepage_source(text, src));
}

}  // namespace datagen
