#pragma once
// Writers of the path graph's two outside forms, mirrors of their readers:
//   record   i32 N, N node entries (id, type, x y z, radius, set, spawn key,
//            two road ids), i32 L, L link entries (id, start, end, length,
//            width, pass state, light group, junction key, junction sets,
//            occupants); each field but the 32-bit values (the counts, the
//            spawn key, the link's id and ends) is a block that gains its
//            u16 length in record-header mode (saved games).
//   text     an optional "Path" header with the two counts, then
//            "CreatePathNode" blocks (position, radius, declared links and the
//            optional entries in their fixed order) and "CreatePathLink"
//            blocks (ends, length, width, optional "ExtraPara"), CR LF lines.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace datagen {

struct PathRecordNode {
    int id = 0;
    int node_type = 0;
    std::array<float, 3> position{};
    float radius = 0;
    int node_set = 0;
    int spawn_key = 0;
    int road_ids[2] = {0, 0};
};

struct PathRecordLink {
    int id = 0, node_a = 0, node_b = 0;
    float length = 0, width = 0;
    int pass_state = 1, light_group = 0, junction_key = 0, junction_sets = 0, occupants = 0;
};

struct PathRecord {
    std::vector<PathRecordNode> nodes;
    std::vector<PathRecordLink> links;
};

std::string write_path_record(const PathRecord& record, bool record_header);

struct PathTextNode {
    std::array<float, 3> position{};
    float radius = 0;
    int declared_links = 0;
    std::string spawn_type;  // "" leaves the entry out
    std::string node_type;
    std::optional<float> forced_radius;
    std::optional<int> node_set;
    std::string extra_code;
    std::optional<std::array<float, 3>> extra_position;
    std::optional<float> extra_heading;  // written only with extra_position
};

struct PathTextLink {
    int node_a = 0, node_b = 0;
    float length = 0, width = 0;
    std::optional<int> extra_para;
};

struct PathText {
    bool header = true;
    std::vector<PathTextNode> nodes;
    std::vector<PathTextLink> links;
};

std::string write_path_text(const PathText& text);

}  // namespace datagen
