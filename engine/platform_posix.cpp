#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <gio/gio.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/mime_globs.h"
#include "engine/platform.h"

namespace {

// Reads the folder's entries with getdents64 into a buffer of its own: the
// directory stream of the C library would cost three more calls per folder
// (an fstat and two fcntl) that this program has no use for.
class PosixListing final : public FolderListing {
public:
    PosixListing(int fd, const struct stat& folder)
        : fd(fd), buffer(std::move(spare)), identity{static_cast<uint64_t>(folder.st_dev),
                                                     static_cast<uint64_t>(folder.st_ino)} {
        if (!buffer) buffer.reset(new char[kBufferSize]);
    }
    ~PosixListing() override {
        close(fd);
        if (!spare) spare = std::move(buffer);
    }
    PosixListing(const PosixListing&) = delete;
    PosixListing& operator=(const PosixListing&) = delete;

    // 0 when the folder's entries can be measured (it may be searched),
    // else why not. Measuring one of its files answers that as well as
    // asking does, so the first file of the first read is measured now and
    // the folder is asked only when that fails or there is no file to try.
    int SearchError() {
        if (Fill()) {
            for (size_t at = next; at < filled;) {
                const dirent64* d = reinterpret_cast<const dirent64*>(buffer.get() + at);
                if (d->d_type != DT_DIR && !IsDotOrDotDot(d->d_name)) {
                    if (fstatat(fd, d->d_name, &measured, AT_SYMLINK_NOFOLLOW) == 0) {
                        measuredAt = at;
                        return 0;
                    }
                    break;
                }
                at += d->d_reclen;
            }
        }
        return faccessat(fd, ".", X_OK, AT_EACCESS) == 0 ? 0 : errno;
    }

    void ShareWith(ListingHelp* shared) override {
        help = shared;
        if (next < filled) MeasureRead(); // the read that opening the folder made
    }

    bool Next(FolderEntry& entry) override {
        for (;;) {
            if (next >= filled && !Fill()) return false;
            const size_t at = next;
            const dirent64* d = reinterpret_cast<const dirent64*>(buffer.get() + at);
            next += d->d_reclen;
            entry.name = d->d_name;
            entry.isFolder = false;
            entry.isLink = false;
            entry.size = 0;
            entry.modified = 0;
            entry.bytesOnDisk = 0;
            entry.mayRepeat = false;
            entry.unreadable = false;
            // A folder's own size is never used, so a folder the directory
            // entry already names as one needs no stat.
            if (d->d_type == DT_DIR) {
                entry.isFolder = true;
                return true;
            }
            struct stat st;
            int error = 0;
            if (readMeasured) {
                const Measured& ahead = measuredRead[measuredNext++];
                ahead.Into(&st);
                error = ahead.error;
            } else if (at == measuredAt) {
                st = measured;
            } else if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                error = errno;
            }
            if (error != 0) {
                // Gone between the listing and the stat: it no longer exists to count.
                if (error == ENOENT) {
                    continue;
                }
                // Anything else leaves its size, perhaps its kind, unknown.
                entry.unreadable = true;
                return true;
            }
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.isLink = S_ISLNK(st.st_mode);
            if (entry.isFolder) return true;
            entry.size = static_cast<uint64_t>(st.st_size);
            entry.modified = static_cast<int64_t>(st.st_mtime);
            // st_blocks counts units of 512 bytes, whatever the file system's block.
            entry.bytesOnDisk = static_cast<uint64_t>(st.st_blocks) * 512u;
            if (st.st_nlink > 1) {
                entry.mayRepeat = true;
                entry.identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
            }
            return true;
        }
    }

    bool EndedEarly() const override { return endedEarly; }
    bool Identity(FileIdentity* folder) const override {
        *folder = identity;
        return true;
    }

private:
    // As much as the C library's directory stream reads at once.
    static constexpr size_t kBufferSize = 32768;

    static bool IsDotOrDotDot(const char* name) {
        return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    }

    // The next entries into the buffer, once the last ones are used; false
    // at the end of the folder or on an error (which ends the listing early).
    bool Fill() {
        if (next < filled) return true;
        if (done) return false;
        const ssize_t got = getdents64(fd, buffer.get(), kBufferSize);
        next = 0;
        filled = got > 0 ? static_cast<size_t>(got) : 0;
        measuredAt = SIZE_MAX;
        readMeasured = false;
        if (got > 0) {
            MeasureRead();
            return true;
        }
        done = true;
        endedEarly = got < 0;
        return false;
    }

    // A read of many entries to measure is measured in pieces, shared with
    // the threads that help, in the order the entries come.
    void MeasureRead() {
        if (help == nullptr) return;
        // Counted first, so that the many small folders ask the heap for nothing.
        size_t count = 0;
        for (size_t at = next; at < filled;) {
            const dirent64* d = reinterpret_cast<const dirent64*>(buffer.get() + at);
            if (d->d_type != DT_DIR) count += 1;
            at += d->d_reclen;
        }
        if (count < kSharedAtLeast) return;
        measuredPlaces.clear();
        for (size_t at = next; at < filled;) {
            const dirent64* d = reinterpret_cast<const dirent64*>(buffer.get() + at);
            if (d->d_type != DT_DIR) measuredPlaces.push_back(static_cast<uint32_t>(at));
            at += d->d_reclen;
        }
        measuredRead.resize(count);
        const char* entries = buffer.get();
        const uint32_t* places = measuredPlaces.data();
        Measured* found = measuredRead.data();
        const int folder = fd;
        help->Share(count, [entries, places, found, folder](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                const dirent64* d = reinterpret_cast<const dirent64*>(entries + places[i]);
                struct stat st;
                found[i].error = fstatat(folder, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
                if (found[i].error == 0) found[i].From(st);
            }
        });
        readMeasured = true;
        measuredNext = 0;
    }

    // Fewer entries than this are measured sooner than they are shared.
    static constexpr size_t kSharedAtLeast = 128;

    // A thread lists one folder after another: each listing takes the buffer
    // the last one left, rather than a new one from the heap.
    static thread_local std::unique_ptr<char[]> spare;
    // What Next takes of an entry's stat, measured ahead.
    struct Measured {
        uint64_t size, blocks, device, inode, links;
        int64_t modified;
        uint32_t mode;
        int error;
        void From(const struct stat& st) {
            size = static_cast<uint64_t>(st.st_size);
            blocks = static_cast<uint64_t>(st.st_blocks);
            device = static_cast<uint64_t>(st.st_dev);
            inode = static_cast<uint64_t>(st.st_ino);
            links = static_cast<uint64_t>(st.st_nlink);
            modified = static_cast<int64_t>(st.st_mtime);
            mode = static_cast<uint32_t>(st.st_mode);
        }
        void Into(struct stat* st) const {
            st->st_size = static_cast<off_t>(size);
            st->st_blocks = static_cast<blkcnt_t>(blocks);
            st->st_dev = static_cast<dev_t>(device);
            st->st_ino = static_cast<ino_t>(inode);
            st->st_nlink = static_cast<nlink_t>(links);
            st->st_mtime = static_cast<time_t>(modified);
            st->st_mode = static_cast<mode_t>(mode);
        }
    };
    // The places in the buffer of the entries of the read to measure, and
    // what measuring them found: only while a folder of many files is listed.
    std::vector<uint32_t> measuredPlaces;
    std::vector<Measured> measuredRead;

    const int fd;
    std::unique_ptr<char[]> buffer;
    size_t filled = 0;
    size_t next = 0;
    bool done = false;
    bool endedEarly = false;
    // The entry at this place in the buffer was measured already.
    size_t measuredAt = SIZE_MAX;
    struct stat measured;
    const FileIdentity identity; // the folder's own
    ListingHelp* help = nullptr;
    bool readMeasured = false; // the read in the buffer was measured, its entries in measuredRead
    size_t measuredNext = 0;   // the next entry's place there
};

thread_local std::unique_ptr<char[]> PosixListing::spare;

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
        // The folder as opened, after any mount over it: which file system
        // it is on, and whether it was reached before by another path.
        struct stat folderStat;
        if (fstat(fd, &folderStat) != 0) {
            const int error = errno;
            close(fd);
            return Refuse(problem, ProblemOf(error));
        }
        // Without search permission the entries can be named but neither
        // measured nor entered: such a folder cannot be surveyed.
        auto listing = std::make_unique<PosixListing>(fd, folderStat);
        if (const int error = listing->SearchError()) {
            return Refuse(problem, ProblemOf(error));
        }
        return listing;
    }

    PosixPlatform() {
#if defined(__GLIBC__)
        // The listing threads allocate what the walk frees: in arenas of
        // their own that memory stays spread over several heaps (a fifth
        // more at the peak, and slower); in one it is used again.
        mallopt(M_ARENA_MAX, 1);
#endif
        LoadGlobs();
    }

    // As many threads as the machine has cores, up to 8: past that the
    // listings wait on the disk and on each other more than they gain.
    uint32_t WalkThreads() const override {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        return cores < 1 ? 1 : cores > 8 ? 8 : static_cast<uint32_t>(cores);
    }

    // The shared MIME database also matches whole names ("Makefile") and
    // longer suffixes ("*.tar.gz"), so the key is what its patterns leave.
    void TypeKey(const char* fileName, std::string* key) const override { globs.KeyOf(fileName, key); }
    // Its key ends with the whole extension, or the name has no '.'.
    bool TypeKeyHoldsExtension() const override { return true; }
    // GIO answers on any thread; the descriptions kept here rely on one
    // question at a time, as TypeNamer asks.
    bool TypeQuestionsFromAnyThread() const override { return true; }

    bool GetTypeName(const char*, const char* fileName, char* typeName, int32_t* iconKey) override {
        if (iconKey != nullptr) {
            *iconKey = -1; // no icons here
        }
        gboolean uncertain = FALSE;
        gchar* contentType = g_content_type_guess(fileName, nullptr, 0, &uncertain);
        if (contentType == nullptr) {
            return false;
        }
        // The database's answer for a name it does not know says no more than
        // that: such a file gets the name the Windows build gives it ("DAT
        // File"), so both builds name it alike.
        if (g_content_type_is_unknown(contentType)) {
            g_free(contentType);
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
        const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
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

LocalTime Platform::LocalTimeOf(int64_t seconds) const {
    const time_t moment = static_cast<time_t>(seconds);
    struct tm local {};
    LocalTime time;
    if (localtime_r(&moment, &local) == nullptr) return time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return time;
}

int64_t Platform::LocalMonthStart(int32_t year, int32_t month) const {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = 1;
    local.tm_isdst = -1; // whichever the zone's rules say for that midnight
    return static_cast<int64_t>(mktime(&local));
}

Platform& DefaultPlatform() {
    static PosixPlatform platform;
    return platform;
}

std::string FoldNameCase(const char* text) {
    std::string folded;
    const char* at = text;
    while (*at != '\0') {
        const gunichar character = static_cast<unsigned char>(*at) < 0x80 ? static_cast<gunichar>(-1)
                                                                          : g_utf8_get_char_validated(at, -1);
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
