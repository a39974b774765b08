/*
 * Common ground for the fuzz targets: a temporary folder for their files, a fatal-error hook that
 * throws instead of ending the process, seed corpora, heap clean-up after a refused input, and one
 * shared Direct3D device. init sets up the folder and the hook once; put and setup call it
 * themselves, while the folder changes and read rely on it having run. A target calls setup from
 * its initializer and then put for each input that must be a file. The remaining functions build
 * seed data: framed messages, streams cut in pieces and damaged copies of a good file.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/comm_framing.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "platform/d3d9.h"
#include "platform/msgbox.h"

namespace fuzz {
namespace {

// Empty until init has made the folder, which is also how init knows it has already run.
std::string temp_folder;
int home_folder = -1;

void throw_rejected() { throw FuzzRejected{}; }

// Runs at exit, where an escaping exception would terminate the process, so file system errors go
// into a code that is dropped.
void remove_folder() {
    std::error_code ignored;
    if (!temp_folder.empty()) std::filesystem::remove_all(temp_folder, ignored);
}

std::string native(const char* name) {
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace

// Later calls return at once, so the exit handler is registered a single time.
void init() {
    if (!temp_folder.empty()) return;
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vantrello-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::abort();
    }
    temp_folder = pattern;
    std::atexit(remove_folder);
    // Held open as a descriptor so that leave_folder can return here without knowing the path.
    home_folder = open(".", O_RDONLY | O_DIRECTORY);
    error.on_fatal_start = throw_rejected;
    // Message boxes get a fixed answer, as nobody is there to press a button.
    plat::set_message_box_answer(plat::IDNO);
}

const std::string& folder() { return temp_folder; }

// The working folder belongs to the whole process, so each call needs a matching leave_folder.
// setup in particular reads the current path and must run outside.
void enter_folder() {
    if (chdir(temp_folder.c_str()) != 0) {
        std::perror("chdir");
        std::abort();
    }
}

void leave_folder() {
    if (home_folder < 0 || fchdir(home_folder) != 0) {
        std::perror("fchdir");
        std::abort();
    }
}

// Gives back the name as passed in, with its backslashes, so that the call can stand where a game
// path is expected. Missing parent folders are created, and a shorter input leaves nothing of a
// longer one before it.
const char* put(const char* name, const void* data, size_t size) {
    init();
    std::filesystem::path path = std::filesystem::path(temp_folder) / native(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
    return name;
}

const char* put(const char* name, const std::string& bytes) { return put(name, bytes.data(), bytes.size()); }

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read(const char* name) {
    std::ifstream in(std::filesystem::path(temp_folder) / native(name), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void setup(int* argc, char*** argv, const std::vector<std::string>& seeds) {
    init();
    bool has_prefix = false;
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) has_prefix = true;
    if (!has_prefix) {
        // An absolute prefix keeps crash files in the starting folder even if the process has
        // changed folder. libFuzzer puts the file name straight after it, hence the slash. Both
        // statics must outlive this call, because argv goes on pointing into them.
        static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
        static std::vector<char*> args;
        args.assign(*argv, *argv + *argc);
        args.push_back(prefix.data());
        args.push_back(nullptr);
        *argc += 1;
        *argv = args.data();
    }
    // Only the first argument that is not an option counts: a directory, made if need be, receives
    // the seeds. With no such argument none are written.
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-') continue;
        // A single input to replay is a file, not a corpus.
        if (std::filesystem::is_regular_file(arg)) return;
        std::filesystem::path corpus(arg);
        std::error_code ec;
        std::filesystem::create_directories(corpus, ec);
        if (!std::filesystem::is_directory(corpus)) return;
        for (size_t n = 0; n < seeds.size(); ++n) {
            // Fixed names make a new run overwrite its old seeds instead of piling them up.
            std::ofstream out(corpus / ("seed-" + std::to_string(n)), std::ios::binary | std::ios::trunc);
            out.write(seeds[n].data(), std::streamsize(seeds[n].size()));
        }
        return;
    }
}

int heap_mark() { return mem.block_count(); }

// Frees from the newest block back until the count is down to the mark: 13 blocks and a mark of 10
// free three. Objects owning those blocks must be gone by then, and the blocks from before the
// mark must still be alive for the count to fit.
void heap_release_to(int mark) {
    for (int n = mem.block_count(); n > mark; --n) {
        MemHeader* newest = mem.last_block();
        if (!newest) break;
        MEM_DEL(reinterpret_cast<u8*>(newest) + sizeof(MemHeader));
    }
}

void end_rejection(int mark) {
    Error::clear_reporting();
    heap_release_to(mark);
}

// The length is held in 16 bits, so a message may have at most 65535 bytes. The value -1 stands
// for no compressed form; the same value goes to the length and the writing call, so the buffer
// fits the frame.
std::string comm_frames(int framing, const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& m : messages) {
        const u16 n = u16(m.size());
        const u8* bytes = reinterpret_cast<const u8*>(m.data());
        u8 work[kCommWorkArea];
        const i32 compressed = framing == kCommFramingCompressed ? comm_compress(bytes, n, work) : -1;
        std::string frame(size_t(comm_frame_length(framing, n, compressed)), '\0');
        comm_write_frame(reinterpret_cast<u8*>(frame.data()), framing, bytes, n, work, compressed);
        out += frame;
    }
    return out;
}

// Puts a one-byte length before each piece: five bytes at step 2 become pieces of 2, 2 and 1,
// eight bytes in all. The step must be 1 to 255; 0 would never advance.
std::string in_pieces(const std::string& stream, size_t step) {
    std::string out;
    for (size_t at = 0; at < stream.size(); at += step) {
        const std::string part = stream.substr(at, step);
        out.push_back(char(part.size()));
        out += part;
    }
    return out;
}

IDirect3DDevice9* headless_device() {
    // Both stay reachable for the life of the process: the leak check runs
    // after every input.
    static IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    static IDirect3DDevice9* device = [] {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        IDirect3DDevice9* made = nullptr;
        if (!d3d ||
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &made) != D3D_OK)
            __builtin_trap();
        return made;
    }();
    return device;
}

// Each start is the offset of a run of blocks, a little-endian 16-bit length followed by that many
// bytes. Every copy carries a single kind of damage, so a reader gets past the sound parts to
// reach it.
std::vector<std::string> damaged_copies(const std::string& file, const std::vector<size_t>& starts) {
    constexpr int kBlocksEach = 3;
    std::vector<std::string> copies;
    auto word_at = [&](const std::string& bytes, size_t at, u16 value) {
        std::string damaged = bytes;
        damaged[at] = char(value & 0xFF);
        damaged[at + 1] = char(value >> 8);
        copies.push_back(damaged);
    };
    for (size_t start : starts) {
        size_t at = start;
        // Follows up to three blocks by their true lengths: 05 00 at offset 10 puts the next at
        // 17. It stops where a length would run past the file.
        for (int n = 0; n < kBlocksEach && at + 2 <= file.size(); ++n) {
            const u16 length = u16(u8(file[at]) | u8(file[at + 1]) << 8);
            if (at + 2 + length > file.size()) break;
            for (u16 wrong : {u16(0), u16(0xFFFF), u16(length + 1)}) word_at(file, at, wrong);
            std::string zeroed = file;
            std::fill(zeroed.begin() + long(at + 2), zeroed.begin() + long(at + 2 + length), '\0');
            copies.push_back(zeroed);
            // A body of two or four bytes may be a count, so it is also tried with extreme values,
            // low byte first: 32767 becomes FF 7F, or FF 7F 00 00.
            if (length == 2 || length == 4)
                for (i32 count : {-1, 32767, -32768}) {
                    std::string counted = file;
                    for (u16 i = 0; i < length; ++i) counted[at + 2 + i] = char(u32(count) >> (8 * i) & 0xFF);
                    copies.push_back(counted);
                }
            at += 2 + length;
        }
    }
    // Swaps two neighbouring sections: starts 10, 20 and 35 put bytes 20 to 34 before 10 to 19.
    // Three rising starts are needed, as the third marks where the second section ends.
    for (size_t i = 0; i + 2 < starts.size(); ++i) {
        const size_t a = starts[i], b = starts[i + 1], c = starts[i + 2];
        if (!(a < b && b < c && c <= file.size())) continue;
        copies.push_back(file.substr(0, a) + file.substr(b, c - b) + file.substr(a, b - a) + file.substr(c));
    }
    // For an empty file the last cut wraps to a huge number, and the check below drops all three.
    for (size_t cut : {file.size() / 4, file.size() / 2, file.size() - 1})
        if (cut < file.size()) copies.push_back(file.substr(0, cut));
    return copies;
}

}  // namespace fuzz
