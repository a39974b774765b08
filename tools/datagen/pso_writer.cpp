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

constexpr std::uint32_t kEnd = 0x0000FFFF;
constexpr std::uint32_t kComment = 0x0000FFFE;
constexpr std::size_t kNameBytes = 64;
constexpr unsigned kSetBool = 0, kSetInt = 1, kSetFloat = 2, kSetSampler = 3;
constexpr const char* kPixelSuffix = ".ps.glsl";
// A source line `#include "<file>"` stands for that file of the source's own
// folder: receivers of one kind share their lookup code this way.
constexpr const char* kIncludeLine = "#include \"";

std::string with_includes(const std::filesystem::path& source) {
    const std::string text = read_file(source.string());
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const std::size_t close = line.rfind('"');
        if (line.rfind(kIncludeLine, 0) == 0 && close > std::strlen(kIncludeLine)) {
            const std::string name = line.substr(std::strlen(kIncludeLine), close - std::strlen(kIncludeLine));
            out += read_file((source.parent_path() / name).string());
        } else {
            out += line;
            if (end < text.size()) out += '\n';
        }
        at = end + 1;
    }
    return out;
}

void pad(std::string& out) {
    while (out.size() % 4) out.push_back('\0');
}

// A comment block: its token, then the payload padded to whole tokens.
void put_block(std::string& out, const std::string& payload) {
    std::string body = payload;
    pad(body);
    put_u32(out, kComment | static_cast<std::uint32_t>(body.size() / 4) << 16);
    out += body;
}

struct TypeInfo {
    unsigned set;
    unsigned registers;
};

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

std::vector<PsoConstant> pso_constants(const std::string& glsl) {
    static const std::regex declaration(
        R"((?:layout\s*\(\s*binding\s*=\s*(\d+)\s*\)\s*)?uniform\s+(\w+)\s+(\w+)\s*(?:\[\s*(\w+)\s*\])?\s*;)");
    std::vector<PsoConstant> out;
    unsigned next[4] = {0, 0, 0, 0};
    std::vector<unsigned> bound_stages;
    for (std::sregex_iterator it(glsl.begin(), glsl.end(), declaration), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) bound_stages.push_back(static_cast<unsigned>(std::stoul(m[1].str())));
    }
    for (std::sregex_iterator it(glsl.begin(), glsl.end(), declaration), end; it != end; ++it) {
        const std::smatch& m = *it;
        TypeInfo info{};
        if (!type_info(m[2].str(), &info)) throw std::invalid_argument("uniform of unknown type: " + m[3].str());
        if (m[3].length() >= static_cast<long>(kNameBytes)) throw std::invalid_argument("name too long: " + m[3].str());
        unsigned elements = 1;
        if (m[4].matched) {
            const std::string size = m[4].str();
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
            c.index = next[info.set];
            next[info.set] += c.count;
        }
        out.push_back(c);
    }
    return out;
}

std::string pso_image(const std::string& glsl, const std::vector<PsoConstant>& constants, unsigned major,
                      unsigned minor) {
    std::string out;
    put_u32(out, 0xFFFF0000u | major << 8 | minor);
    std::string text;
    put_u32(text, 0x4C534C47u);  // "GLSL"
    put_u32(text, static_cast<std::uint32_t>(glsl.size()));
    text += glsl;
    put_block(out, text);
    std::string table;
    put_u32(table, 0x42415443u);  // "CTAB"
    put_u32(table, static_cast<std::uint32_t>(constants.size()));
    for (const PsoConstant& c : constants) {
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
    for (const auto& entry : fs::recursive_directory_iterator(shader_dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > std::strlen(kPixelSuffix) &&
            name.compare(name.size() - std::strlen(kPixelSuffix), std::string::npos, kPixelSuffix) == 0)
            sources.push_back(entry.path());
    }
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
        std::string relative = fs::relative(source, shader_dir).generic_string();
        relative.resize(relative.size() - std::strlen(kPixelSuffix));
        const std::string glsl = with_includes(source);
        write_file(out + "/SHADER/" + relative + ".pso", pso_image(glsl, pso_constants(glsl)));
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

void sample_vertex_fragments(const std::string& shader_dir, const std::string& out) {
    const std::filesystem::path root(shader_dir);
    std::map<std::string, std::string> records = fragment_records(root / "vs20");
    if (records.empty()) return;
    write_res_lx(out + "/SHADER/vs20.res", as_items(records));
    for (const auto& [name, text] : fragment_records(root / "vs11")) records[name] = text;
    write_res_lx(out + "/SHADER/vs11.res", as_items(records));
}

void sample_shaders(const std::string& shader_dir, const std::string& out) {
    sample_pixel_programs(shader_dir, out);
    sample_vertex_fragments(shader_dir, out);
}

}  // namespace datagen
