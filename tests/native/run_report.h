#pragma once
// The built report command run as a child process, its output and exit
// code captured. PLINKARD_REPORT_PATH is its path.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failing_stat.h"

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int exitCode = -1;
    bool signalled = false;
};

struct RunOptions {
    int heldSignal = 0;     // when set, the program starts with this signal blocked and pending
    int stdoutFd = -1;      // stdout goes here instead of into `out`
    int stderrFd = -1;      // stderr goes here instead of into `err`
    int entryStatError = 0; // when set, every entry the listing measures fails with it (failing_stat.h)
    // When set, `signalToSend` goes to the program once what it has written
    // to stderr so far makes this true, before any more of it is read: so it
    // can have written at most a pipe's worth beyond that point.
    std::function<bool(const std::string& err)> signalWhen;
    int signalToSend = 0;
    // How many times, 50 ms apart: a moment, as timeout(1) sends one to the
    // program and then one to its process group, but long enough for the
    // program to have met the first (the same signal sent twice while the
    // first is pending arrives once).
    int timesToSend = 1;
    int stdoutPipeSize = 0; // when set, the pipe of stdout holds only this many bytes
};

// The lines of an output, without their ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline void Drain(int outFd, int errFd, Outcome* outcome, pid_t pid = 0, const RunOptions& options = {}) {
    bool signalled = false;
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = errFd >= 0 ? 2 : 1;
    while (open > 0) {
        if (poll(fds, errFd >= 0 ? 2 : 1, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                fds[i].fd = -1;
                open -= 1;
                continue;
            }
            (i == 0 ? outcome->out : outcome->err).append(buffer, static_cast<size_t>(got));
            if (i == 1 && !signalled && options.signalWhen && options.signalWhen(outcome->err)) {
                for (int n = 0; n < options.timesToSend; ++n) {
                    if (n > 0) usleep(50000);
                    kill(pid, options.signalToSend);
                }
                signalled = true;
            }
        }
    }
}

inline Outcome RunReport(const std::vector<std::string>& args, const RunOptions& options = {}) {
    int outPipe[2], errPipe[2];
    EXPECT_EQ(0, pipe2(outPipe, O_CLOEXEC));
    if (options.stdoutPipeSize > 0) {
        EXPECT_GE(fcntl(outPipe[1], F_SETPIPE_SZ, options.stdoutPipeSize), 0);
    }
    EXPECT_EQ(0, pipe2(errPipe, O_CLOEXEC));
    std::vector<std::string> argvText{PLINKARD_REPORT_PATH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    Outcome outcome;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(options.stdoutFd >= 0 ? options.stdoutFd : outPipe[1], 1);
        dup2(options.stderrFd >= 0 ? options.stderrFd : errPipe[1], 2);
        // As a program started in the foreground, even where this test runs
        // in the background with Ctrl-C ignored, or under nohup.
        for (int stop : {SIGINT, SIGTERM, SIGHUP}) signal(stop, SIG_DFL);
        sigset_t mask;
        sigemptyset(&mask);
        if (options.heldSignal != 0) sigaddset(&mask, options.heldSignal);
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        // Blocked, the signal stays pending across exec: the program meets
        // it the moment it starts listening, whatever the scheduler does.
        if (options.heldSignal != 0) raise(options.heldSignal);
        if (options.entryStatError != 0 && !failing_stat::FailEntryStats(options.entryStatError)) _exit(126);
        execv(PLINKARD_REPORT_PATH, argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return outcome;
    Drain(outPipe[0], errPipe[0], &outcome, pid, options);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.signalled = WIFSIGNALED(status);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace
