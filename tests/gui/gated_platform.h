#pragma once
// The real platform, except that listing the folder named `gateName` waits
// until the test opens the gate: a worker survey held still where the test
// wants it, however fast the machine. While it waits, the held thread still
// answers messages sent to its windows (a test reading the progress dialog),
// but handles nothing posted to them (a press of Cancel waits for the survey).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "tests/native/forwarding_platform.h"

class GatedPlatform : public ForwardingPlatform {
public:
    explicit GatedPlatform(std::string gateName)
        : ForwardingPlatform(DefaultPlatform()), gateName(std::move(gateName)),
          entered(CreateEventA(nullptr, TRUE, FALSE, nullptr)), gate(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~GatedPlatform() override {
        CloseHandle(entered);
        CloseHandle(gate);
    }

    bool Entered() const { return WaitForSingleObject(entered, 0) == WAIT_OBJECT_0; }
    void Open() { SetEvent(gate); }
    // Whether a folder of this name (its last part) was listed so far.
    bool WasListed(const std::string& folderName) const {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(listedNames.begin(), listedNames.end(), folderName) != listedNames.end();
    }

    // The survey's own thread lists every folder, so the gate holds it.
    uint32_t WalkThreads() const override { return 1; }
    std::unique_ptr<FolderListing> List(const char* folder, ListingProblem* problem) override {
        const char* name = std::strrchr(folder, '\\');
        {
            std::lock_guard<std::mutex> lock(mutex);
            listedNames.push_back(name != nullptr ? name + 1 : folder);
        }
        if (name != nullptr && gateName == name + 1) {
            const DWORD heldFrom = GetTickCount();
            SetEvent(entered);
            while (MsgWaitForMultipleObjects(1, &gate, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
                MSG msg;
                PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
            // Held for longer than the survey lets its dialog's messages wait
            // (10 ms), so what was posted meanwhile is seen at its next check.
            while (GetTickCount() - heldFrom < 50) Sleep(5);
        }
        return inner.List(folder, problem);
    }

private:
    std::string gateName;
    HANDLE entered;
    HANDLE gate;
    mutable std::mutex mutex;
    std::vector<std::string> listedNames;
};
