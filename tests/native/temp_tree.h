#pragma once
// A fresh folder tree on the real file system for one test, removed with all
// it holds when the test ends, also where its paths pass PATH_MAX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace temp {

// Removes `name` in the folder `parent` through descriptors, so that no
// path longer than a name is ever built, and with two descriptors open at
// most, so that a chain deeper than the open-file limit still goes.
inline void RemoveAt(int parent, const char* name) {
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlinkat(parent, name, 0);
        return;
    }
    std::vector<std::string> below; // the folders entered, from `name` down
    std::set<std::string> stuck;    // folders, by their path from `name`, that would not go
    auto at = [&below](const std::string& child) {
        std::string path;
        for (const std::string& folder : below) path += folder + "/";
        return path + child;
    };
    while (fd >= 0) {
        std::string subfolder;
        std::vector<std::string> files;
        const int listing = dup(fd);
        DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
        if (dir != nullptr) rewinddir(dir); // the copy shares the offset of an earlier listing
        while (dir != nullptr) {
            const dirent* d = readdir(dir);
            if (d == nullptr) break;
            const std::string child = d->d_name;
            if (child == "." || child == "..") continue;
            struct stat st;
            const bool isFolder = fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            if (!isFolder) files.push_back(child);
            else if (subfolder.empty() && stuck.count(at(child)) == 0) subfolder = child;
        }
        if (dir != nullptr) closedir(dir);
        for (const std::string& file : files) unlinkat(fd, file.c_str(), 0);
        if (!subfolder.empty()) {
            const int next = openat(fd, subfolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0) {
                close(fd);
                fd = next;
                below.push_back(subfolder);
            } else if (unlinkat(fd, subfolder.c_str(), AT_REMOVEDIR) != 0) {
                stuck.insert(at(subfolder));
            }
            continue;
        }
        // Nothing left to enter: go up and remove the folder just emptied.
        if (below.empty()) break;
        const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = up;
        const std::string done = below.back();
        below.pop_back();
        if (fd >= 0 && unlinkat(fd, done.c_str(), AT_REMOVEDIR) != 0) stuck.insert(at(done));
    }
    if (fd >= 0) close(fd);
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
