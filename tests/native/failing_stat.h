#pragma once
// Makes the kernel refuse, with an error of the test's choosing, the one call
// the POSIX listing measures an entry with: fstatat of a name in an open
// folder, links not followed. Every other call goes through, so the process
// (and any program it then starts, which inherits the filter) runs as usual
// but cannot read an entry. No folder can be made to fail that way on demand,
// least of all for root, who reads everything. Header-only.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>

namespace failing_stat {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kArch = 0;
#endif
// Whether this build knows the machine's calls well enough to filter one.
constexpr bool kAvailable = kArch != 0;

// From now on, in this process, the entry stat fails with `error`. False
// when the kernel does not take the filter. Irreversible: call it in a child.
inline bool FailEntryStats(int error) {
#ifdef __NR_newfstatat
    const uint32_t fromCurrentFolder = static_cast<uint32_t>(AT_FDCWD);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 7),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_newfstatat, 0, 5),
        // A name in a folder given by its descriptor (the low half of the argument)...
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, fromCurrentFolder, 3, 0),
        // ...with no flag but this one (fstat passes AT_EMPTY_PATH).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[3])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AT_SYMLINK_NOFOLLOW, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (!kAvailable || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
#else
    (void)error;
    return false;
#endif
}

} // namespace failing_stat
