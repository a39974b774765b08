// Writer of the shader program container and the pixel programs of the
// sample set.
#include "tools/datagen/pso_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/res_writer.h"

namespace datagen {
namespace {

// Each block opens with a token whose low half is kComment and whose high half is the payload
// length in 4-byte units; kEnd closes the program.
constexpr std::uint32_t kEnd = 0x0000FFFF;
constexpr std::uint32_t kComment = 0x0000FFFE;
// Fixed width of a name in the constant table, terminating zero included.
constexpr std::size_t kNameBytes = 64;
// These values are written to the table and also index the register counters in pso_constants, so
// they must stay within 0 to 3.
constexpr unsigned kSetBool = 0, kSetInt = 1, kSetFloat = 2, kSetSampler = 3;
constexpr const char* kPixelSuffix = ".ps.glsl";
// A source line `#include "<file>"` stands for that file, found in the
// first of the include folders that has it; included files may include in
// turn, up to a small depth.
constexpr const char* kIncludeLine = "#include \"";
// The source itself is depth 0, so four levels of includes below it are allowed. The limit also
// stops a file that includes itself.
constexpr int kMaxIncludeDepth = 4;
// Program sets built into several folders: the shadow-map programs are one
// set of bodies, built once for each way a map holds its depth; each target
// folder holds only its own include files.
struct SharedSet {
    const char* source;
    const char* targets[2];
};
constexpr SharedSet kSharedSets[] = {{"shadow", {"shadowmf", "shadowmi"}}};

// Copies the text line by line and replaces include lines with the expanded file. Nested includes
// search the same folders in the same order, not the folder of the file that names them.
std::string with_includes(const std::string& text, const std::vector<std::filesystem::path>& include_dirs,
                          int depth = 0) {
    if (depth > kMaxIncludeDepth) throw std::invalid_argument("includes nest too deep");
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const std::size_t close = line.rfind('"');
        // The include must start in the first column and name something: an empty pair of quotes
        // fails the position test and is copied as an ordinary line.
        if (line.rfind(kIncludeLine, 0) == 0 && close > std::strlen(kIncludeLine)) {
            const std::string name = line.substr(std::strlen(kIncludeLine), close - std::strlen(kIncludeLine));
            std::filesystem::path found;
            for (const std::filesystem::path& dir : include_dirs)
                if (std::filesystem::is_regular_file(dir / name)) {
                    found = dir / name;
                    break;
                }
            if (found.empty()) throw std::invalid_argument("include not found: " + name);
            out += with_includes(read_file(found.string()), include_dirs, depth + 1);
            // A file without a final newline would otherwise run into the line after the include.
            if (!out.empty() && out.back() != '\n') out += '\n';
        } else {
            out += line;
            // Adds a newline only where the source had one, so the last line keeps its ending.
            if (end < text.size()) out += '\n';
        }
        at = end + 1;
    }
    return out;
}

bool is_pixel_source(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // The name must be longer than the suffix, so a file called just ".ps.glsl" does not count.
    return name.size() > std::strlen(kPixelSuffix) &&
           name.compare(name.size() - std::strlen(kPixelSuffix), std::string::npos, kPixelSuffix) == 0;
}

// Writes one program: `source` with its includes looked up in
// `include_dirs`, as "<out>/SHADER/<relative>.pso".
void write_program(const std::filesystem::path& source, const std::vector<std::filesystem::path>& include_dirs,
                   std::string relative, const std::string& out) {
    // Relies on the path ending in the suffix, which is_pixel_source has checked:
    // "shadowmf/a.ps.glsl" becomes "shadowmf/a".
    relative.resize(relative.size() - std::strlen(kPixelSuffix));
    // Constants are collected from the expanded text, so uniforms declared in included files are
    // listed too.
    const std::string glsl = with_includes(read_file(source.string()), include_dirs);
    write_file(out + "/SHADER/" + relative + ".pso", pso_image(glsl, pso_constants(glsl)));
}

// Matches the whole relative folder, so a subfolder of a shared set is treated as an ordinary one.
// The pointer refers to a constant table and stays valid.
const SharedSet* shared_set_of(const std::string& folder) {
    for (const SharedSet& set : kSharedSets)
        if (folder == set.source) return &set;
    return nullptr;
}

void pad(std::string& out) {
    while (out.size() % 4) out.push_back('\0');
}

// A comment block: its token, then the payload padded to whole tokens.
void put_block(std::string& out, const std::string& payload) {
    // A 10-byte payload is padded to 12, giving the token 0x0003FFFE. The padding is counted, so
    // exact text sizes have to be stored inside the payload.
    std::string body = payload;
    pad(body);
    put_u32(out, kComment | static_cast<std::uint32_t>(body.size() / 4) << 16);
    out += body;
}

struct TypeInfo {
    unsigned set;
    unsigned registers;
};

// Gives the register set and the registers of one array element; a matrix takes one per column, so
// mat4 needs 4. False means the type is unknown, and info is then left alone.
bool type_info(const std::string& type, TypeInfo* info) {
    if (type == "float" || type == "vec2" || type == "vec3" || type == "vec4")
        *info = {kSetFloat, 1};
    else if (type == "mat2")
        *info = {kSetFloat, 2};
    else if (type == "mat3")
        *info = {kSetFloat, 3};
    else if (type == "mat4")
        *info = {kSetFloat, 4};
    else if (type == "int" || type == "ivec2" || type == "ivec3" || type == "ivec4")
        *info = {kSetInt, 1};
    else if (type == "bool")
        *info = {kSetBool, 1};
    else if (type.rfind("sampler", 0) == 0)
        *info = {kSetSampler, 1};
    else
        return false;
    return true;
}

}  // namespace

// Lists the uniforms in source order and assigns their registers. The pattern's groups are the
// optional binding, the type, the name and the optional array size.
std::vector<PsoConstant> pso_constants(const std::string& glsl) {
    static const std::regex declaration(
        R"((?:layout\s*\(\s*binding\s*=\s*(\d+)\s*\)\s*)?uniform\s+(\w+)\s+(\w+)\s*(?:\[\s*(\w+)\s*\])?\s*;)");
    std::vector<PsoConstant> out;
    unsigned next[4] = {0, 0, 0, 0};
    std::vector<unsigned> bound_stages;
    // A first pass collects the explicit bindings, so that automatic numbering avoids even those
    // declared further down. If an unbound sampler precedes one bound to 0, it gets 1.
    for (std::sregex_iterator it(glsl.begin(), glsl.end(), declaration), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) bound_stages.push_back(static_cast<unsigned>(std::stoul(m[1].str())));
    }
    for (std::sregex_iterator it(glsl.begin(), glsl.end(), declaration), end; it != end; ++it) {
        const std::smatch& m = *it;
        TypeInfo info{};
        if (!type_info(m[2].str(), &info)) throw std::invalid_argument("uniform of unknown type: " + m[3].str());
        // Leaves room for the terminating zero, so 63 characters is the longest name accepted.
        if (m[3].length() >= static_cast<long>(kNameBytes)) throw std::invalid_argument("name too long: " + m[3].str());
        unsigned elements = 1;
        if (m[4].matched) {
            const std::string size = m[4].str();
            // The pattern also accepts a word as the size, so an array sized by a named constant
            // is refused here instead of silently missing from the table.
            if (size.find_first_not_of("0123456789") != std::string::npos)
                throw std::invalid_argument("array size is not a number: " + m[3].str());
            elements = static_cast<unsigned>(std::stoul(size));
        }
        PsoConstant c{m[3].str(), info.set, 0, info.registers * elements};
        if (info.set == kSetSampler) {
            if (m[1].matched) {
                c.index = static_cast<unsigned>(std::stoul(m[1].str()));
            } else {
                while (std::find(bound_stages.begin(), bound_stages.end(), next[kSetSampler]) != bound_stages.end())
                    ++next[kSetSampler];
                c.index = next[kSetSampler]++;
                bound_stages.push_back(c.index);
            }
        } else {
            // Each set counts its registers separately and without gaps: a mat4 followed by a
            // vec3[2] gives index 0 with count 4, then index 4 with count 2, while an int starts
            // again at 0.
            c.index = next[info.set];
            next[info.set] += c.count;
        }
        out.push_back(c);
    }
    return out;
}

// Lays out the version token, a block with the source text, a block with the constant table and
// the end token. Version 2.0 gives 0xFFFF0200.
std::string pso_image(const std::string& glsl, const std::vector<PsoConstant>& constants, unsigned major,
                      unsigned minor) {
    std::string out;
    put_u32(out, 0xFFFF0000u | major << 8 | minor);
    std::string text;
    put_u32(text, 0x4C534C47u);  // "GLSL"
    // The exact byte count lets a reader drop the zeros that put_block may add.
    put_u32(text, static_cast<std::uint32_t>(glsl.size()));
    text += glsl;
    put_block(out, text);
    std::string table;
    put_u32(table, 0x42415443u);  // "CTAB"
    put_u32(table, static_cast<std::uint32_t>(constants.size()));
    for (const PsoConstant& c : constants) {
        // Callers may pass their own constants, so long names are cut here as well to keep a zero
        // at the end. Each entry takes 64 + 8 = 72 bytes.
        std::string name = c.name.substr(0, kNameBytes - 1);
        name.resize(kNameBytes, '\0');
        table += name;
        put_u16(table, c.set);
        put_u16(table, c.index);
        put_u16(table, c.count);
        put_u16(table, 0);
    }
    put_block(out, table);
    put_u32(out, kEnd);
    return out;
}

void sample_pixel_programs(const std::string& shader_dir, const std::string& out) {
    namespace fs = std::filesystem;
    if (!fs::is_directory(shader_dir)) return;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(shader_dir))
        if (entry.is_regular_file() && is_pixel_source(entry.path())) sources.push_back(entry.path());
    // Fixes the build order, which directory iteration leaves open.
    std::sort(sources.begin(), sources.end());
    const fs::path root(shader_dir);
    for (const fs::path& source : sources) {
        const fs::path folder = source.parent_path();
        const std::string relative = fs::relative(source, root).generic_string();
        const SharedSet* set = shared_set_of(fs::relative(folder, root).generic_string());
        if (!set) {
            write_program(source, {folder}, relative, out);
            continue;
        }
        // The target's folder is searched before the shared one, so its include files win over
        // files of the same name beside the source. Output goes only under the targets; the shared
        // folder gets no programs of its own.
        for (const char* target : set->targets)
            write_program(source, {root / target, folder}, std::string(target) + "/" + source.filename().string(), out);
    }
}

namespace {

// The records of one folder: "<NAME>.glsl" becomes record NAME.
std::map<std::string, std::string> fragment_records(const std::filesystem::path& folder) {
    std::map<std::string, std::string> records;
    if (!std::filesystem::is_directory(folder)) return records;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".glsl")
            records[entry.path().stem().string()] = read_file(entry.path().string());
    return records;
}

std::vector<ResItem> as_items(const std::map<std::string, std::string>& records) {
    std::vector<ResItem> items;
    for (const auto& [name, text] : records) items.push_back({name, text});
    return items;
}

}  // namespace

// The vs11 set is the vs20 set with its own files laid over it: a record of the same name replaces
// the vs20 text and a new name is added.
void sample_vertex_fragments(const std::string& shader_dir, const std::string& out) {
    const std::filesystem::path root(shader_dir);
    std::map<std::string, std::string> records = fragment_records(root / "vs20");
    // Without vs20 records neither resource is written, even if vs11 has files.
    if (records.empty()) return;
    // Must be written before the vs11 records are merged into the same map.
    write_res_lx(out + "/SHADER/vs20.res", as_items(records));
    for (const auto& [name, text] : fragment_records(root / "vs11")) records[name] = text;
    write_res_lx(out + "/SHADER/vs11.res", as_items(records));
}

void sample_shaders(const std::string& shader_dir, const std::string& out) {
    sample_pixel_programs(shader_dir, out);
    sample_vertex_fragments(shader_dir, out);
}

}  // namespace datagen
