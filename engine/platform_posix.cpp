#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/mime_globs.h"
#include "engine/platform.h"

namespace {

class PosixListing final : public FolderListing {
public:
    explicit PosixListing(DIR* dir) : dir(dir), fd(dirfd(dir)) {}
    ~PosixListing() override { closedir(dir); }
    PosixListing(const PosixListing&) = delete;
    PosixListing& operator=(const PosixListing&) = delete;

    bool Next(FolderEntry& entry) override {
        for (;;) {
            errno = 0;
            const dirent* d = readdir(dir);
            if (d == nullptr) {
                // The end of the folder leaves errno as it was; an error sets it.
                endedEarly = errno != 0;
                return false;
            }
            entry.name = d->d_name;
            entry.isFolder = false;
            entry.isLink = false;
            entry.size = 0;
            entry.linkCount = 1;
            entry.volumeId = 0;
            entry.fileId = 0;
            entry.unreadable = false;
            // A folder's own size is never used, so a folder the directory
            // entry already names as one needs no stat.
            if (d->d_type == DT_DIR) {
                entry.isFolder = true;
                return true;
            }
            struct stat st;
            if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Gone between readdir and stat: it no longer exists to count.
                if (errno == ENOENT) {
                    continue;
                }
                // Anything else leaves its size, perhaps its kind, unknown.
                entry.unreadable = true;
                return true;
            }
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.isLink = S_ISLNK(st.st_mode);
            entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
            if (!entry.isFolder && st.st_nlink > 1) {
                entry.linkCount = static_cast<uint32_t>(st.st_nlink);
                entry.volumeId = static_cast<uint64_t>(st.st_dev);
                entry.fileId = static_cast<uint64_t>(st.st_ino);
            }
            return true;
        }
    }

    bool EndedEarly() const override { return endedEarly; }

private:
    DIR* dir;
    int fd;
    bool endedEarly = false;
};

class PosixPlatform final : public Platform {
public:
    char Separator() const override { return '/'; }
    int32_t MaxPath() const override { return PATH_MAX; }
    // Every entry's path is the folder, a separator and a name.
    int32_t LongestFolder() const override { return PATH_MAX - 2; }

    std::unique_ptr<FolderListing> List(const char* folder, ListingProblem* problem) override {
        const char* path = folder[0] != '\0' ? folder : "/";
        if (std::strlen(folder) > static_cast<size_t>(LongestFolder())) {
            return Refuse(problem, ListingProblem::PathTooLong);
        }
        const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return Refuse(problem, ProblemOf(errno));
        }
        // Without search permission the entries can be named but neither
        // measured nor entered: such a folder cannot be surveyed.
        if (faccessat(fd, ".", X_OK, AT_EACCESS) != 0) {
            const int error = errno;
            close(fd);
            return Refuse(problem, ProblemOf(error));
        }
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            const int error = errno;
            close(fd);
            return Refuse(problem, ProblemOf(error));
        }
        return std::make_unique<PosixListing>(dir);
    }

    PosixPlatform() { LoadGlobs(); }

    // As many threads as the machine has cores, up to 8: past that the
    // listings wait on the disk and on each other more than they gain.
    uint32_t WalkThreads() const override {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        return cores < 1 ? 1 : cores > 8 ? 8 : static_cast<uint32_t>(cores);
    }

    // The shared MIME database also matches whole names ("Makefile") and
    // longer suffixes ("*.tar.gz"), so the key is what its patterns leave.
    void TypeKey(const char* fileName, std::string* key) const override { globs.KeyOf(fileName, key); }

    bool GetTypeName(const char*, const char* fileName, char* typeName, int32_t* iconKey) override {
        if (iconKey != nullptr) {
            *iconKey = -1; // no icons here
        }
        gboolean uncertain = FALSE;
        gchar* contentType = g_content_type_guess(fileName, nullptr, 0, &uncertain);
        if (contentType == nullptr) {
            return false;
        }
        auto known = descriptions.find(contentType);
        if (known == descriptions.end()) {
            gchar* description = g_content_type_get_description(contentType);
            std::string name = description != nullptr ? description : "";
            g_free(description);
            // The database writes its comments in lower case ("plain text
            // document"); the list shows them as names.
            if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') {
                name[0] = static_cast<char>(name[0] - 'a' + 'A');
            }
            known = descriptions.emplace(contentType, std::move(name)).first;
        }
        g_free(contentType);
        if (known->second.empty()) {
            return false;
        }
        CopyTypeName(known->second, typeName);
        return true;
    }

    void GetIcons(const char*, IconHandle* large, IconHandle* small) override {
        *large = nullptr;
        *small = nullptr;
    }

    void DestroyIcon(IconHandle) override {}

    bool GetDriveCapacity(const char* rootPath, uint64_t* bytes) override {
        struct statvfs fs;
        if (statvfs(rootPath[0] != '\0' ? rootPath : "/", &fs) != 0) {
            return false;
        }
        *bytes = static_cast<uint64_t>(fs.f_blocks) * static_cast<uint64_t>(fs.f_frsize);
        return true;
    }

    bool GetDriveFreeSpace(const char* rootPath, uint64_t* bytes) override {
        struct statvfs fs;
        if (statvfs(rootPath[0] != '\0' ? rootPath : "/", &fs) != 0) {
            return false;
        }
        // What an ordinary user may still fill, as df shows it.
        *bytes = static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
        return true;
    }

    uint32_t TickCount() override {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                            static_cast<uint64_t>(now.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }

private:
    static std::unique_ptr<FolderListing> Refuse(ListingProblem* problem, ListingProblem why) {
        if (problem != nullptr) *problem = why;
        return nullptr;
    }
    static ListingProblem ProblemOf(int error) {
        switch (error) {
        case EACCES:
        case EPERM: return ListingProblem::AccessDenied;
        case ENOENT: return ListingProblem::NotFound;
        case ENOTDIR: return ListingProblem::NotAFolder;
        case ENAMETOOLONG: return ListingProblem::PathTooLong;
        default: return ListingProblem::Failed;
        }
    }

    // The patterns of every database that GLib reads, in its folders. A
    // database whose patterns cannot be read leaves every name its own key.
    void LoadGlobs() {
        std::vector<std::string> folders{g_get_user_data_dir()};
        for (const gchar* const* folder = g_get_system_data_dirs(); *folder != nullptr; ++folder) {
            folders.push_back(*folder);
        }
        for (const std::string& folder : folders) {
            const std::string mime = folder + "/mime/";
            gchar* text = nullptr;
            gsize length = 0;
            if (g_file_get_contents((mime + "globs2").c_str(), &text, &length, nullptr)) {
                globs.Add(std::string(text, length));
                g_free(text);
            } else if (g_file_test((mime + "mime.cache").c_str(), G_FILE_TEST_EXISTS) ||
                       g_file_test((mime + "globs").c_str(), G_FILE_TEST_EXISTS)) {
                globs.KnowNothing();
            }
        }
    }

    // At most 79 bytes, never ending inside a UTF-8 sequence.
    static void CopyTypeName(const std::string& name, char* typeName) {
        size_t length = name.size();
        if (length > 79) {
            length = 79;
            while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
                --length;
            }
        }
        std::memcpy(typeName, name.data(), length);
        typeName[length] = '\0';
    }

    // Descriptions by content type: each is looked up once per process.
    std::unordered_map<std::string, std::string> descriptions;
    MimeGlobs globs;
};

} // namespace

Platform& DefaultPlatform() {
    static PosixPlatform platform;
    return platform;
}

std::string FoldNameCase(const char* text) {
    std::string folded;
    const char* at = text;
    while (*at != '\0') {
        const gunichar character =
            static_cast<unsigned char>(*at) < 0x80 ? static_cast<gunichar>(-1) : g_utf8_get_char_validated(at, -1);
        if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
            // ASCII, or not UTF-8: the byte is a character of its own.
            const char byte = *at++;
            folded += byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
            continue;
        }
        const char* next = g_utf8_next_char(at);
        gchar* one = g_utf8_casefold(at, next - at);
        folded += one;
        g_free(one);
        at = next;
    }
    return folded;
}
