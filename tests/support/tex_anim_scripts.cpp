/*
 * Parses each source from memory into the table and builds both indices once, after the last
 * source has been read.
 */
#include "tests/support/tex_anim_scripts.h"

#include "engine/base/text_file.h"
#include "engine/texfx/tex_anim.h"
#include "tools/datagen/tex_script_writer.h"

void read_tex_anim_scripts(TexAnimRes& res, const std::vector<std::string>& sources, const char* where) {
    for (const std::string& source : sources) {
        const std::string crlf = datagen::crlf_text(source);
        FileTxt text;
        // The converted string is declared before the reader and so outlives it.
        text.open_mem(crlf.data(), i32(crlf.size()));
        res.parse_file(text, where);
        text.close();
    }
    res.build_anim_index();
    res.build_file_index();
}
