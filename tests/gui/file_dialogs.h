#pragma once
// The standard file dialogs driven as a user drives them, from a thread of
// their own while the test's thread runs the program's modal loop: the type
// picked in the list, the name typed with the keys, Enter.
#include <windows.h>
#include <commdlg.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/gui_support.h"
#include "tests/gui/real_input.h"

namespace dialogs {

// What a file the program saved holds; empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Narrow(const std::wstring& wide) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                          nullptr);
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(), bytes, nullptr, nullptr);
    return text;
}

inline std::wstring Wide(const std::string& text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

// Types `text` into the focused control as a keyboard would.
inline void TypeText(const std::string& text) {
    std::vector<INPUT> events;
    for (wchar_t c : Wide(text)) {
        for (bool up : {false, true}) {
            INPUT event{};
            event.type = INPUT_KEYBOARD;
            event.ki.wScan = c;
            event.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            events.push_back(event);
        }
    }
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

inline HWND VisibleDialog(const char* caption, HWND other = nullptr) {
    HWND found = nullptr;
    for (HWND window = FindWindowExA(nullptr, nullptr, "#32770", caption); window != nullptr;
         window = FindWindowExA(nullptr, window, "#32770", caption)) {
        if (window != other && IsWindowVisible(window)) found = window;
    }
    return found;
}

// The file name control of the Save dialog: the edit of its name combo box
// (cmb13) or its plain name edit (edt1).
inline HWND NameEdit(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, 0x47C)) {
        if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr)) return edit;
    }
    return GetDlgItem(dialog, 0x480);
}

// Answers a Save or Open dialog captioned `caption` from its own thread, as
// a user would: picks the type `typeIndex` (from 1; 0 leaves it) in its
// list, types `name` and presses Enter; when it then asks whether to replace
// the file, answers Yes.
class FileDialogUser {
public:
    FileDialogUser(std::string caption, std::string name, int typeIndex)
        : caption(std::move(caption)), name(std::move(name)), typeIndex(typeIndex), thread([this] { Run(); }) {}
    ~FileDialogUser() { thread.join(); }
    FileDialogUser(const FileDialogUser&) = delete;
    FileDialogUser& operator=(const FileDialogUser&) = delete;

    bool Done() const { return done; }
    std::string suggested;          // the name the dialog offered
    std::vector<std::string> types; // its list of types
    std::string question;           // the overwrite prompt's text, when asked
    bool sawDialog = false;

private:
    void Run() {
        HWND dialog = nullptr;
        if (gui::WaitFor([&] { return (dialog = VisibleDialog(caption.c_str())) != nullptr; })) {
            sawDialog = true;
            Sleep(200);
            HWND edit = NameEdit(dialog);
            char spec[1024] = "";
            SendMessageA(dialog, CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec));
            suggested = spec;
            HWND typeList = GetDlgItem(dialog, 0x470);
            const int count = static_cast<int>(SendMessageW(typeList, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                wchar_t text[256] = L"";
                SendMessageW(typeList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                types.push_back(Narrow(text));
            }
            if (typeIndex > 0) {
                SendMessageW(typeList, CB_SETCURSEL, typeIndex - 1, 0);
                // What a pick in the list sends.
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), reinterpret_cast<LPARAM>(typeList));
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK), reinterpret_cast<LPARAM>(typeList));
            }
            SetForegroundWindow(dialog);
            PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
            Sleep(200);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            TypeText(name);
            Sleep(300);
            input::Press(VK_RETURN);
            // Either the dialog closes, or it asks first.
            HWND prompt = nullptr;
            gui::WaitFor([&] {
                for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w;
                     w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
                    if (w != dialog && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == dialog) prompt = w;
                }
                return prompt != nullptr || !IsWindow(dialog) || !IsWindowVisible(dialog);
            });
            if (prompt != nullptr) {
                question = gui::ReadBox(prompt).texts.empty() ? "" : gui::ReadBox(prompt).texts.back();
                PostMessageA(prompt, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(prompt, IDYES)));
                gui::WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
            }
        }
        done = true;
    }

    std::string caption;
    std::string name;
    int typeIndex;
    std::atomic<bool> done{false};
    std::thread thread;
};

} // namespace dialogs
