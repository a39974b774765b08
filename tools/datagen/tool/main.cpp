// datagen: writes the project's own data files.
//   datagen sample <source folder> <output folder>
//   datagen accessors <text list folder> <output folder>
//   datagen shaders <shader source folder> <output folder>
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/datagen/accessor_gen.h"
#include "tools/datagen/pso_writer.h"
#include "tools/datagen/sample.h"

int main(int argc, char** argv) {
    const bool known = argc == 4 && (std::strcmp(argv[1], "sample") == 0 || std::strcmp(argv[1], "accessors") == 0 ||
                                     std::strcmp(argv[1], "shaders") == 0);
    if (known) {
        try {
            if (std::strcmp(argv[1], "sample") == 0)
                datagen::sample_all(argv[2], argv[3]);
            else if (std::strcmp(argv[1], "shaders") == 0)
                datagen::sample_shaders(argv[2], argv[3]);
            else
                datagen::generate_accessors(argv[2], argv[3]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "datagen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr,
                 "usage: datagen sample <source folder> <output folder>\n"
                 "       datagen accessors <text list folder> <output folder>\n"
                 "       datagen shaders <shader source folder> <output folder>\n");
    return 2;
}
