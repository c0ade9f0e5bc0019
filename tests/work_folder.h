// A fresh working folder for one test: the library's files (the log, the second-start lock in the
// runtime folder) land there, and it is removed with everything in it when the test ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TestFolder {
  public:
    // Makes /tmp/<prefix>XXXXXX and enters it; the runtime folder points there too.
    void Enter(const std::string& prefix) {
        old_ = std::filesystem::current_path();
        std::string pattern = "/tmp/" + prefix + "XXXXXX";
        dir_ = mkdtemp(pattern.data());
        std::filesystem::current_path(dir_);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime_ = runtime ? runtime : "";
        hadRuntime_ = runtime != nullptr;
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void Leave() {
        std::filesystem::current_path(old_);
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Path() const { return dir_; }

  private:
    std::string dir_;
    std::filesystem::path old_;
    std::string oldRuntime_;
    bool hadRuntime_ = false;
};
