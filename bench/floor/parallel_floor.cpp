// parallel-floor [--threads N] FOLDER: lists every folder below FOLDER with
// N threads (default: the cores, at most 8), reading each folder with readdir
// and each entry that is not a folder with fstatat, skipping folders whose
// name starts with '.' and never following links, as the survey does; and
// prints what it found and how long it took. Nothing else: the floor that a
// parallel survey of the same tree is measured against.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Totals {
    uint64_t folders = 0;
    uint64_t files = 0;
    uint64_t bytes = 0;
};

class Floor {
public:
    explicit Floor(std::string root) { pending.push_back(std::move(root)); }

    void Serve(Totals* totals) {
        std::vector<std::string> found;
        for (;;) {
            std::string folder;
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [this] { return !pending.empty() || busy == 0; });
                if (pending.empty()) return;
                folder = std::move(pending.back());
                pending.pop_back();
                busy += 1;
            }
            found.clear();
            List(folder, totals, &found);
            std::lock_guard<std::mutex> hold(lock);
            for (std::string& next : found) pending.push_back(std::move(next));
            busy -= 1;
            changed.notify_all();
        }
    }

private:
    static void List(const std::string& folder, Totals* totals, std::vector<std::string>* found) {
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) return;
        totals->folders += 1;
        const int fd = dirfd(dir);
        while (const dirent* d = readdir(dir)) {
            if (d->d_type == DT_DIR) {
                if (d->d_name[0] != '.') found->push_back(folder + "/" + d->d_name);
                continue;
            }
            struct stat st;
            if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                if (d->d_name[0] != '.') found->push_back(folder + "/" + d->d_name);
                continue;
            }
            totals->files += 1;
            totals->bytes += static_cast<uint64_t>(st.st_size);
        }
        closedir(dir);
    }

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> pending;
    int busy = 0;
};

} // namespace

int main(int argc, char** argv) {
    long threads = sysconf(_SC_NPROCESSORS_ONLN);
    threads = threads < 1 ? 1 : threads > 8 ? 8 : threads;
    int at = 1;
    if (argc == 4 && std::strcmp(argv[1], "--threads") == 0) {
        threads = std::atol(argv[2]);
        at = 3;
    }
    if (argc != at + 1 || threads < 1) {
        std::fputs("usage: parallel-floor [--threads N] FOLDER\n", stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    Floor floor(argv[at]);
    std::vector<Totals> totals(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    for (Totals& mine : totals) pool.emplace_back([&floor, &mine] { floor.Serve(&mine); });
    for (std::thread& thread : pool) thread.join();
    Totals all;
    for (const Totals& t : totals) {
        all.folders += t.folders;
        all.files += t.files;
        all.bytes += t.bytes;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu folders  %llu files  %llu bytes  %ld threads  %.0f ms\n",
                static_cast<unsigned long long>(all.folders), static_cast<unsigned long long>(all.files),
                static_cast<unsigned long long>(all.bytes), threads, ms);
    return 0;
}
