#pragma once
// A fresh temporary folder for one test, removed with everything in it when
// the object goes out of scope.
#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dir; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Writes bytes to path() + "/" + name (creating sub-folders) and returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Reads a whole file into a string ("" when missing), after the files
    // the program is still putting in place.
    static std::string read(const std::string& full_path);

private:
    std::string dir;
};

// Runs the body with the working folder changed to `dir`, restoring it after.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();

private:
    std::string old;
};
