#include "tools/datagen/sample.h"

#include <filesystem>

namespace datagen {

void sample_all(const std::string& src, const std::string& out) {
    (void)src;
    std::filesystem::create_directories(out + "/RESOURCE");
}

}  // namespace datagen
