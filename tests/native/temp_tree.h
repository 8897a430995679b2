#pragma once
// A fresh folder tree on the real file system for one test, removed with all
// it holds when the test ends, also where its paths pass PATH_MAX.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace temp {

// Removes `name` in the folder `parent` through descriptors, so that no
// path longer than a name is ever built.
inline void RemoveAt(int parent, const char* name) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlinkat(parent, name, 0);
        return;
    }
    DIR* dir = fdopendir(fd);
    std::vector<std::string> names;
    while (const dirent* d = readdir(dir)) {
        const std::string child = d->d_name;
        if (child != "." && child != "..") names.push_back(child);
    }
    for (const std::string& child : names) RemoveAt(dirfd(dir), child.c_str());
    closedir(dir);
    unlinkat(parent, name, AT_REMOVEDIR);
}

class Tree {
public:
    explicit Tree(const char* prefix = "plinkard-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        root = mkdtemp(pattern.data());
    }
    ~Tree() { RemoveAt(AT_FDCWD, root.c_str()); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::string Path(const std::string& relative) const { return root + "/" + relative; }

    void Folder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }

    void File(const std::string& relative, uint64_t size) const {
        std::ofstream(Path(relative), std::ios::binary)
            .write(std::string(size, 'x').data(), static_cast<std::streamsize>(size));
    }

    // A file whose length is set without writing it (sparse where supported).
    void SparseFile(const std::string& relative, uint64_t size) const {
        std::ofstream(Path(relative)).close();
        std::filesystem::resize_file(Path(relative), size);
    }

    void Link(const std::string& target, const std::string& relative) const {
        std::filesystem::create_symlink(target, Path(relative));
    }

    // `levels` folders named `name`, each inside the last and each holding
    // an empty `file` when one is named, made step by step from descriptors
    // so the chain may pass PATH_MAX. False when a step fails.
    bool Chain(const std::string& name, int levels, const std::string& file = "") const {
        int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < levels && fd >= 0; ++level) {
            if (mkdirat(fd, name.c_str(), 0755) != 0) break;
            const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(fd);
            fd = next;
            if (fd >= 0 && !file.empty()) close(openat(fd, file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            if (level == levels - 1 && fd >= 0) {
                close(fd);
                return true;
            }
        }
        if (fd >= 0) close(fd);
        return false;
    }

    std::string root;
};

} // namespace temp
