/*
 * Writes each text list under src_dir/text as one TXR table, with "T_" plus the list's name
 * serving twice.
 */
#include "tools/datagen/accessor_gen.h"
#include "tools/datagen/txr_writer.h"

namespace datagen {

void sample_text_tables(const std::string& src_dir, const std::string& out_dir) {
    for (const TextList& list : read_text_lists(src_dir + "/text"))
        write_txr(out_dir + "/RESOURCE/T_" + list.name + ".TXR", text_list_txr_entries(list), "T_" + list.name);
}

}  // namespace datagen
