#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/datagen/txr_writer.h"
#include "tools/datagen/bytes.h"

namespace datagen {

void sample_text_tables(const std::string& src_dir, const std::string& out_dir) {
    std::string src = src_dir + "/text/T_BASIC.txt";
    std::string text = read_file(src);
    write_txr(out_dir + "/RESOURCE/T_BASIC.TXR", parse_txr_source(text, src), "T_BASIC");
}

}  // namespace datagen
