// RESOURCE\RECIPE.BIN, the recipe table's binary cache: the whole input is
// the image, read into the recipe table and, when accepted, written again.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/res/recipe_res.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // An empty table, and one of counts the bytes do not hold.
    std::string empty(20, '\0');
    std::string overcounted = empty;
    overcounted[12] = 3;
    fuzz::setup(argc, argv, {empty, overcounted});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        RecipeRes table;
        if (table.read_bin(data, i32(size))) {
            const std::vector<u8> again = table.bin_image();
            (void)again;
            for (i32 r = 1; r <= table.count; ++r) table.get_recipe(r)->find_cuisine_class(1);
        }
    });
    return 0;
}
