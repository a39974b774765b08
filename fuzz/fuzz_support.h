#pragma once
// What every fuzz target shares.
//
// A fatal report is the right answer to a bad input, so the fatal path is
// turned into a FuzzRejected exception that `fuzz::attempt` catches; the
// process goes on to the next input. Yes/no questions are answered No at
// once. Inputs are presented to readers as files in a private temporary
// working folder, under the name the reader opens.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/game_set.h"

struct FuzzRejected {};
class IDirect3DDevice9;

namespace fuzz {

// Once per process (every entry point calls it; later calls do nothing):
// the fatal hook, the No answer, and a fresh temporary folder that is removed
// at exit.
void init();

// The temporary folder; `attempt` runs its body with it as the working
// folder (and then goes back, so libFuzzer's relative paths keep working).
const std::string& folder();
void enter_folder();
void leave_folder();

// Writes bytes as the file `name` in the system's form ("RESOURCE\X.RES"),
// inside the temporary folder, creating its folders. Returns the name.
const char* put(const char* name, const void* data, size_t size);
const char* put(const char* name, const std::string& bytes);
std::string read(const char* name);

// Blocks of the tracked heap, for giving back what a rejected reader left.
int heap_mark();
// Deletes the blocks allocated after the mark (newest first). Only for
// blocks nothing refers to any more.
void heap_release_to(int mark);

// Clears the report in progress and gives the heap back to the mark.
void end_rejection(int mark);

// Runs the body; a fatal report inside it ends it with false. Blocks the
// body left on the tracked heap are given back when it was rejected, so the
// objects under test live inside the body (their destructors run first).
template <class Body>
bool attempt(Body&& body) {
    init();
    int mark = heap_mark();
    enter_folder();
    bool accepted = true;
    try {
        body();
    } catch (const FuzzRejected&) {
        end_rejection(mark);
        accepted = false;
    }
    leave_folder();
    return accepted;
}

// `attempt` for the readers of a game set: opens the set `code` of
// RESOURCE\*.SET (the input, put there by the target) and runs the body; on
// the way out, also out of a refused input and before its blocks are given
// back, `close` ends what the body read and the set is closed. An input that
// holds no such set runs nothing.
template <class Body, class Close>
bool attempt_in_set(const char* code, Body&& body, Close&& close) {
    return attempt([&] {
        struct Guard {
            Close& close;
            ~Guard() {
                close();
                game_set.deinit();
            }
        } guard{close};
        game_set.init();
        const i32 n = game_set.find_set(code);
        if (!n) return;
        game_set.open_set(n);
        body();
    });
}

// For LLVMFuzzerInitialize: writes the seed inputs as files seed-<n> into the
// first corpus folder named on the command line (created when missing), so a
// run starts from well-formed data made by the project's own writers. Without
// an -artifact_prefix, one naming the starting folder is added: a crash
// happens inside the temporary folder, which would otherwise receive it.
void setup(int* argc, char*** argv, const std::vector<std::string>& seeds);

// The network frames a sender of `framing` writes for the messages.
std::string comm_frames(int framing, const std::vector<std::string>& messages);
// The stream cut into pieces of `step` bytes, each behind its length byte
// (the form of the network targets' inputs).
std::string in_pieces(const std::string& stream, size_t step);

// Damaged copies of a file of record blocks (a 16-bit length, then the
// data), as the damage campaign makes them of saved games: from each start
// offset, the first few blocks get lengths of 0, 65535 and one more than
// stored, zeroed data, counts of -1, 32767 and -32768 (2- and 4-byte
// blocks), and each pair of neighbouring stretches between the starts is
// swapped; the file is also cut at a few lengths.
std::vector<std::string> damaged_copies(const std::string& file, const std::vector<size_t>& starts);

// One headless 64 x 64 device for the whole process, made on first use.
IDirect3DDevice9* headless_device();

// A short fixed-size view of the fuzz input for targets that split it.
struct Bytes {
    const uint8_t* data;
    size_t size;
    // Takes one byte (0 when none is left).
    uint8_t take() {
        if (!size) return 0;
        --size;
        return *data++;
    }
};

}  // namespace fuzz
