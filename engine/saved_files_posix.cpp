#include "engine/saved_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Writes all of `bytes`, whatever short writes the system makes.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        // Interrupted before any byte went out, so the same range is tried again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Refuses what is not a regular file, and a regular file too large.
SavedFileReader::Problem KindProblem(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return SavedFileReader::Problem::Folder;
    if (!S_ISREG(st.st_mode)) return SavedFileReader::Problem::NotAFile;
    if (static_cast<uint64_t>(st.st_size) > kLargestSavedFile) return SavedFileReader::Problem::TooLarge;
    return SavedFileReader::Problem::None;
}

} // namespace

std::string LastErrorText() { return std::strerror(errno); }

SavedFileReader::SavedFileReader(const std::string& path) : handle(-1) {
    // Looked at before it is opened: opening a device can itself do
    // something, and opening a pipe waits for a writer.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        Fail(Problem::CannotOpen, LastErrorText());
        return;
    }
    if (KindProblem(st) != Problem::None) {
        Fail(KindProblem(st));
        return;
    }
    // Without waiting, should it have become a pipe since.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        Fail(Problem::CannotOpen, LastErrorText());
        return;
    }
    handle = fd;
    if (fstat(fd, &st) != 0) Fail(Problem::CannotOpen, LastErrorText());
    else if (KindProblem(st) != Problem::None) Fail(KindProblem(st));
}

SavedFileReader::~SavedFileReader() {
    if (handle >= 0) close(static_cast<int>(handle));
}

size_t SavedFileReader::Read(char* buffer, size_t size) {
    if (failure != Problem::None) return 0;
    for (;;) {
        const ssize_t got = read(static_cast<int>(handle), buffer, size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Fail(Problem::ReadFailed, LastErrorText());
            return 0;
        }
        bytesRead += static_cast<uint64_t>(got);
        // A file that grows while it is read, or says it is smaller than it is.
        if (bytesRead > kLargestSavedFile) {
            Fail(Problem::TooLarge);
            return 0;
        }
        return static_cast<size_t>(got);
    }
}

bool SavedFileReader::Rewind() {
    if (failure != Problem::None) return false;
    if (lseek(static_cast<int>(handle), 0, SEEK_SET) != 0) {
        Fail(Problem::ReadFailed, LastErrorText());
        return false;
    }
    bytesRead = 0;
    return true;
}

bool ReplaceFileWith(const std::string& path, const std::string& bytes, std::string* reason) {
    const size_t cut = path.rfind('/');
    const std::string folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // Hidden beside the file, so the rename stays in its folder.
    std::string pattern = folder + "." + name + ".XXXXXX";
    // mkstemp writes the name it picks over the X's, so it needs a writable, terminated copy:
    // "data/a.txt" gives "data/.a.txt.XXXXXX".
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *reason = LastErrorText();
        return false;
    }
    // mkstemp makes the file for its owner alone; a saved file gets the
    // permissions any new file would.
    const mode_t mask = umask(0);
    // umask can only be read by setting it, so the old value goes straight back; a mask of 022
    // gives 0644 below.
    umask(mask);
    bool done = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    int error = done ? 0 : errno;
    // close can still report a failed write; an error met earlier is kept instead.
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && rename(temporary.data(), path.c_str()) != 0) {
        done = false;
        error = errno;
    }
    // After a failure `path` was not renamed over, so only the temporary file goes. `error` can be
    // 0, as a write of no bytes need not set errno.
    if (!done) {
        unlink(temporary.data());
        *reason = std::strerror(error != 0 ? error : EIO);
    }
    return done;
}
