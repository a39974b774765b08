#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace plat {
namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string folded(const std::string& s) {
    std::string r(s);
    for (char& c : r) c = fold(c);
    return r;
}

bool less_nocase(const std::string& a, const std::string& b) {
    std::string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
}

std::string with_slashes(const char* path) {
    std::string p(path ? path : "");
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::vector<std::string> split(const std::string& p) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string part = p.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string working_folder() {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    return ec ? std::string() : cwd;
}

// Folder listings, keyed by the folder's absolute path built from real names.
// A listing is read again when the folder's modification time has changed,
// when this layer changed the folder, and once when a name is not found in it
// while the folder may have changed unseen: a file made by other means within
// the file system's timestamp step of the listing leaves the time as it was.
// A folder last changed well before its listing was read cannot have, so a
// name missing from it (the game asks for many optional files) is answered
// from the listing rather than by reading the folder again on every ask.
struct Listing {
    timespec mtime{};
    timespec read_at{};
    std::vector<std::string> names;                          // byte order
    std::unordered_map<std::string, std::string> by_folded;  // folded -> first real name
};

// Globals of the program open files from their destructors at exit, after
// this file's own statics would have been destroyed; so the cache and its
// lock live for the whole process and are never destroyed.
struct ListingCache {
    std::mutex lock;
    std::unordered_map<std::string, Listing> listings;
};
ListingCache& listing_cache() {
    static ListingCache* the_cache = new ListingCache;
    return *the_cache;
}

const Listing* listing_of(const std::string& folder, bool reread, bool* fresh) {
    *fresh = false;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        listing_cache().listings.erase(folder);
        return nullptr;
    }
    auto it = listing_cache().listings.find(folder);
    if (!reread && it != listing_cache().listings.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return &it->second;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return nullptr;
    Listing listing;
    listing.mtime = st.st_mtim;
    ::clock_gettime(CLOCK_REALTIME, &listing.read_at);
    while (dirent* entry = ::readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        listing.names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(listing.names.begin(), listing.names.end());
    for (const std::string& name : listing.names) listing.by_folded.emplace(folded(name), name);
    *fresh = true;
    return &(listing_cache().listings[folder] = std::move(listing));
}

// Longer than any file system's timestamp step (ext4 and tmpfs step by a
// clock tick, FAT by two seconds).
constexpr time_t kTimestampStepSeconds = 3;

// The folder was changed, as far as its time tells, so shortly before the
// listing was read that a later change may have kept the same time.
bool may_be_stale(const Listing& listing) {
    return listing.mtime.tv_sec + kTimestampStepSeconds >= listing.read_at.tv_sec;
}

// The real name of `name` in the folder (exact letter case first), or "".
std::string match_in(const std::string& folder, const std::string& name) {
    for (bool reread : {false, true}) {
        bool fresh = false;
        const Listing* listing = listing_of(folder, reread, &fresh);
        if (!listing) return {};
        if (std::binary_search(listing->names.begin(), listing->names.end(), name)) return name;
        auto it = listing->by_folded.find(folded(name));
        if (it != listing->by_folded.end()) return it->second;
        if (fresh || !may_be_stale(*listing)) break;
    }
    return {};
}

// The cache key of the folder holding `real_path`.
std::string parent_key(const std::string& real_path) {
    std::vector<std::string> parts = split(real_path);
    if (!parts.empty()) parts.pop_back();
    std::string key = real_path.starts_with('/') ? std::string() : working_folder();
    for (const std::string& part : parts) key += "/" + part;
    return key.empty() ? "/" : key;
}

void forget_folder_of(const std::string& real_path) {
    std::lock_guard<std::mutex> guard(listing_cache().lock);
    listing_cache().listings.erase(parent_key(real_path));
}

void forget_all() {
    std::lock_guard<std::mutex> guard(listing_cache().lock);
    listing_cache().listings.clear();
}

bool valid(FileHandle handle) { return handle > 2; }

// Moves a descriptor that landed on a standard stream's number above them.
FileHandle above_std_streams(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved < 0 ? INVALID_HANDLE_VALUE : moved;
}

std::uint64_t to_file_time(const timespec& t) {
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    return std::uint64_t((t.tv_sec + kSecondsFrom1601To1970) * 10000000 + t.tv_nsec / 100);
}

// Replacements put in place on threads of their own (replace_file_later).
// Like the listing cache, the list lives for the whole process: globals
// may open files from their destructors after this file's statics are gone.
struct LaterReplace {
    std::string temp_real, target_real;
    std::string keys[4];  // the paths as given and as resolved, folded
    std::thread thread;
};
struct LaterReplaces {
    std::mutex lock;
    std::vector<LaterReplace*> jobs;
    std::atomic<int> count{0};
};
LaterReplaces& later_replaces() {
    static LaterReplaces* the_list = new LaterReplaces;
    return *the_list;
}

std::string path_key(const std::string& path) { return folded(with_slashes(path.c_str())); }

bool fsync_path(const std::string& real, int flags) {
    const int fd = ::open(real.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    int result;
    do result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
}

void put_in_place(const LaterReplace& job) {
    if (!fsync_path(job.temp_real, O_RDONLY) || ::rename(job.temp_real.c_str(), job.target_real.c_str()) != 0) {
        std::fprintf(stderr, "The file %s could not be put in place.\n", job.target_real.c_str());
        ::unlink(job.temp_real.c_str());
        forget_all();
        return;
    }
    forget_all();
    const size_t slash = job.target_real.rfind('/');
    fsync_path(slash == std::string::npos ? "."
               : slash == 0               ? "/"
                                          : job.target_real.substr(0, slash),
               O_RDONLY | O_DIRECTORY);
}

// Waits for the replacements whose paths satisfy `wanted`, and forgets them.
template <class Wanted>
void finish_replacements_where(Wanted wanted) {
    LaterReplaces& list = later_replaces();
    std::vector<LaterReplace*> done;
    {
        std::lock_guard<std::mutex> guard(list.lock);
        auto keep = std::stable_partition(list.jobs.begin(), list.jobs.end(),
                                          [&](const LaterReplace* job) { return !wanted(*job); });
        done.assign(keep, list.jobs.end());
        list.jobs.erase(keep, list.jobs.end());
        list.count = int(list.jobs.size());
    }
    for (LaterReplace* job : done) {
        job->thread.join();
        delete job;
    }
}

// A path that a replacement still owes waits for it.
void wait_for_replacement_of(const char* path) {
    if (later_replaces().count.load() == 0) return;
    const std::string key = path_key(path ? path : "");
    finish_replacements_where(
        [&](const LaterReplace& job) { return std::find(job.keys, job.keys + 4, key) != job.keys + 4; });
}

}  // namespace

void replace_file_later(const char* temp, const char* target) {
    auto* job = new LaterReplace;
    // Absolute, so that the thread finds them whatever the working folder.
    auto absolute = [](std::string real) { return real.starts_with('/') ? real : working_folder() + "/" + real; };
    job->temp_real = absolute(resolve_path(temp));
    job->target_real = absolute(resolve_path(target));
    job->keys[0] = path_key(temp);
    job->keys[1] = path_key(target);
    job->keys[2] = path_key(job->temp_real);
    job->keys[3] = path_key(job->target_real);
    LaterReplaces& list = later_replaces();
    static std::once_flag at_exit;
    // The program's end waits for every file still on its way.
    std::call_once(at_exit, [] { std::atexit(finish_replacements); });
    std::lock_guard<std::mutex> guard(list.lock);
    job->thread = std::thread(put_in_place, std::cref(*job));
    list.jobs.push_back(job);
    list.count = int(list.jobs.size());
}

void finish_replacements() {
    finish_replacements_where([](const LaterReplace&) { return true; });
}

std::string resolve_path(const char* path) {
    wait_for_replacement_of(path);
    std::string p = with_slashes(path);
    if (p.empty()) return p;
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) return p;

    bool absolute = p[0] == '/';
    std::string out = absolute ? "/" : "";
    std::string folder = absolute ? "/" : working_folder();
    if (folder.empty()) folder.assign(1, '.');
    std::vector<std::string> parts = split(p);
    std::lock_guard<std::mutex> guard(listing_cache().lock);
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string real = parts[i] == ".." ? parts[i] : match_in(folder, parts[i]);
        bool found = !real.empty();
        if (!found) real = parts[i];
        if (!out.empty() && out.back() != '/') out += '/';
        out += real;
        folder += (folder.back() == '/' ? "" : "/") + real;
        if (!found) {
            for (size_t j = i + 1; j < parts.size(); ++j) out += "/" + parts[j];
            break;
        }
    }
    return out.empty() ? p : out;
}

bool working_folder_into(char* out, std::size_t size) {
    if (!out || !size) return false;
    if (::getcwd(out, size)) return true;
    out[0] = 0;
    return false;
}

FileHandle open_file(const char* path, FileMode mode) {
    std::string real = resolve_path(path);
    if (real.empty()) return INVALID_HANDLE_VALUE;
    int flags = O_CLOEXEC;
    switch (mode) {
    case FileMode::read: flags |= O_RDONLY; break;
    case FileMode::create: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileMode::append: flags |= O_WRONLY | O_CREAT; break;
    case FileMode::read_write: flags |= O_RDWR; break;
    }
    int fd;
    do fd = ::open(real.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    fd = above_std_streams(fd);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    if (mode == FileMode::create || mode == FileMode::append) forget_folder_of(real);
    if (mode == FileMode::append) ::lseek(fd, 0, SEEK_END);
    return fd;
}

void close_file(FileHandle handle) {
    if (valid(handle)) ::close(handle);
}

bool read_file(FileHandle handle, void* buffer, std::uint32_t length, std::uint32_t* got) {
    std::uint32_t done = 0;
    bool ok = valid(handle);
    while (ok && done < length) {
        ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        done += std::uint32_t(n);
    }
    if (got) *got = done;
    return ok;
}

bool write_file(FileHandle handle, const void* buffer, std::uint32_t length) {
    if (!valid(handle)) return false;
    std::uint32_t done = 0;
    while (done < length) {
        ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::uint32_t(n);
    }
    return true;
}

std::int64_t seek_file(FileHandle handle, std::int64_t offset, int origin) {
    if (!valid(handle)) return -1;
    int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(handle, off_t(offset), whence);
    return pos < 0 ? -1 : std::int64_t(pos);
}

std::int64_t tell_file(FileHandle handle) { return seek_file(handle, 0, FILE_CURRENT); }

std::int64_t file_size(FileHandle handle) {
    struct stat st;
    if (!valid(handle) || ::fstat(handle, &st) != 0) return -1;
    return std::int64_t(st.st_size);
}

bool flush_file(FileHandle handle) {
    if (!valid(handle)) return false;
    int result;
    do result = ::fsync(handle);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool flush_folder_of(const char* path) {
    std::string real = resolve_path(path);
    size_t slash = real.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = flush_file(fd);
    ::close(fd);
    return ok;
}

class FindHandle {
public:
    std::vector<FindData> entries;
    size_t next = 0;
};

FindHandle* find_first(const char* pattern, FindData* out) {
    std::string p = with_slashes(pattern);
    size_t slash = p.rfind('/');
    std::string name_pattern = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name_pattern.empty()) return nullptr;
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : resolve_path(p.substr(0, slash).c_str());

    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return nullptr;
    std::vector<FindData> found;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
        if (std::strlen(name) > 260 || !wildcard_match(name_pattern.c_str(), name)) continue;
        struct stat st;
        if (::stat((folder + "/" + name).c_str(), &st) != 0) continue;
        FindData data{};
        std::strcpy(data.name, name);
        data.is_folder = S_ISDIR(st.st_mode);
        data.size = data.is_folder ? 0 : std::uint64_t(st.st_size);
        data.write_time = to_file_time(st.st_mtim);
        found.push_back(data);
    }
    ::closedir(dir);
    if (found.empty()) return nullptr;
    std::sort(found.begin(), found.end(),
              [](const FindData& a, const FindData& b) { return less_nocase(a.name, b.name); });
    auto* search = new FindHandle;
    search->entries = std::move(found);
    find_next(search, out);
    return search;
}

bool find_next(FindHandle* search, FindData* out) {
    if (!search || search->next >= search->entries.size()) return false;
    *out = search->entries[search->next++];
    return true;
}

void find_close(FindHandle* search) { delete search; }

bool wildcard_match(const char* pattern, const char* name) {
    const char* p = pattern;
    const char* n = name;
    const char* star_p = nullptr;
    const char* star_n = nullptr;
    while (*n) {
        if (*p == '*') {
            star_p = ++p;
            star_n = n;
        } else if (*p && (*p == '?' || fold(*p) == fold(*n))) {
            ++p;
            ++n;
        } else if (star_p) {
            p = star_p;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    if (p[0] == '.' && p[1] == '*') {
        p += 2;
        while (*p == '*') ++p;
    }
    return *p == 0;
}

bool is_folder(const char* path) {
    struct stat st;
    return ::stat(resolve_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_exists(const char* path) {
    struct stat st;
    return ::stat(resolve_path(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool create_folder(const char* path) {
    std::string real = resolve_path(path);
    if (real.empty() || ::mkdir(real.c_str(), 0777) != 0) return false;
    forget_folder_of(real);
    return true;
}

bool delete_file(const char* path) {
    std::string real = resolve_path(path);
    if (real.empty() || ::unlink(real.c_str()) != 0) return false;
    forget_folder_of(real);
    return true;
}

bool copy_file(const char* from, const char* to, bool fail_if_exists) {
    std::string src = resolve_path(from);
    std::string dst = resolve_path(to);
    if (!file_exists(src.c_str())) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy_file(src, dst, fail_if_exists ? fs::copy_options::none : fs::copy_options::overwrite_existing, ec);
    forget_folder_of(dst);
    if (ec) return false;
    // A copy keeps the original's time of last write.
    struct stat st;
    if (::stat(src.c_str(), &st) == 0) {
        timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, dst.c_str(), times, 0);
    }
    return true;
}

bool rename_file(const char* from, const char* to, bool replace_existing) {
    std::string src = resolve_path(from);
    std::string dst = resolve_path(to);
    if (src.empty() || dst.empty()) return false;
    if (dst == src) {
        // The same entry named in another letter case: it takes the new spelling.
        std::vector<std::string> parts = split(with_slashes(to));
        size_t slash = src.rfind('/');
        dst = (slash == std::string::npos ? "" : src.substr(0, slash + 1)) + (parts.empty() ? "" : parts.back());
    }
    struct stat st;
    if (!replace_existing && dst != src && ::lstat(dst.c_str(), &st) == 0) return false;
    if (::rename(src.c_str(), dst.c_str()) != 0) return false;
    // A moved folder takes the listings below it along.
    forget_all();
    return true;
}

bool remove_folder(const char* path) {
    std::string real = resolve_path(path);
    if (real.empty() || ::rmdir(real.c_str()) != 0) return false;
    forget_all();
    return true;
}

}  // namespace plat
