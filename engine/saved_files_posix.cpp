/*
 * Reads a file whole into memory, and replaces one through a temporary neighbour that is created,
 * written, flushed and then renamed. That order matters: the target's name moves to the new bytes
 * only once fsync has succeeded. Failures return false with errno's text, picked up before a later
 * call can change errno.
 */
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

} // namespace

std::string LastErrorText() { return std::strerror(errno); }

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* reason) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = LastErrorText();
        return false;
    }
    // Opening a folder read-only succeeds, so it is turned away here, before `bytes` is cleared.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        *reason = std::strerror(EISDIR);
        return false;
    }
    bytes->clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *reason = LastErrorText();
            close(fd);
            return false;
        }
        if (got == 0) break;
        bytes->append(buffer, static_cast<size_t>(got));
    }
    close(fd);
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
