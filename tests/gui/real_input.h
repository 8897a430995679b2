#pragma once
// Real keyboard and mouse input for the GUI tests, through SendInput, so that
// accelerators, the keyboard state (Shift, Ctrl, Alt) and the menu loop see
// what a user's keys and clicks give. Input goes to the foreground window's
// thread: bring the window to the front first, then pump (or let the modal
// loop that owns the window pump) for the input to arrive.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/gui_support.h"

namespace input {

// Keys whose scan codes carry the extended flag on a real keyboard.
inline bool IsExtendedKey(WORD key) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_APPS: return true;
    default: return false;
    }
}

inline INPUT KeyEvent(WORD key, bool up) {
    INPUT event{};
    event.type = INPUT_KEYBOARD;
    event.ki.wVk = key;
    event.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    event.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return event;
}

// Presses and releases `key` while `modifiers` (VK_SHIFT, VK_CONTROL,
// VK_MENU) are held. Sent as one batch; call from any thread.
inline void Press(WORD key, const std::vector<WORD>& modifiers = {}) {
    std::vector<INPUT> events;
    for (WORD modifier : modifiers) events.push_back(KeyEvent(modifier, false));
    events.push_back(KeyEvent(key, false));
    events.push_back(KeyEvent(key, true));
    for (auto it = modifiers.end(); it != modifiers.begin();) events.push_back(KeyEvent(*--it, true));
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

// Moves the mouse to `at` (screen coordinates) and, when `button` is
// MOUSEEVENTF_LEFTDOWN or MOUSEEVENTF_RIGHTDOWN, clicks it there.
inline void MouseAt(POINT at, DWORD button = 0) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT events[3]{};
    events[0].type = INPUT_MOUSE;
    events[0].mi.dx = MulDiv(at.x, 65536, width) + 1;
    events[0].mi.dy = MulDiv(at.y, 65536, height) + 1;
    events[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    UINT count = 1;
    if (button != 0) {
        events[1].type = events[2].type = INPUT_MOUSE;
        events[1].mi.dwFlags = button;
        events[2].mi.dwFlags = button == MOUSEEVENTF_RIGHTDOWN ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
        count = 3;
    }
    SendInput(count, events, sizeof(INPUT));
}
inline void Click(POINT at) { MouseAt(at, MOUSEEVENTF_LEFTDOWN); }
inline void RightClick(POINT at) { MouseAt(at, MOUSEEVENTF_RIGHTDOWN); }

// The screen point at the middle of `window`'s client area.
inline POINT CentreOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT at{client.right / 2, client.bottom / 2};
    ClientToScreen(window, &at);
    return at;
}

// Makes `window` the foreground window, as a click on it would, and pumps
// until it is; false when it does not become so.
inline bool BringToFront(HWND window) {
    SetForegroundWindow(window);
    return gui::PumpUntil([&] { return GetForegroundWindow() == window; }, 5000);
}

// Presses `key` (with `modifiers`) and pumps for `ms` so that it arrives.
inline void PressAndPump(WORD key, const std::vector<WORD>& modifiers = {}, DWORD ms = 100) {
    Press(key, modifiers);
    gui::PumpFor(ms);
}

// Begins editing the name of `row` of the main window's list as a user
// starts renaming: a click on the name, and another once the row is the
// selected one. The edit box, or null when the list began no edit.
inline HWND EditNameInPlace(HWND main, int row) {
    HWND list = gui::ListWindow(main);
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
    POINT at{label.left + 20, (label.top + label.bottom) / 2};
    ClientToScreen(list, &at);
    Click(at);
    gui::PumpFor(GetDoubleClickTime() + 300);
    if (!gui::IsRowSelected(main, row)) return nullptr;
    Click(at);
    gui::PumpUntil([&] { return SendMessageA(list, LVM_GETEDITCONTROL, 0, 0) != 0; }, GetDoubleClickTime() + 3000);
    gui::PumpFor(200);
    return reinterpret_cast<HWND>(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0));
}

// Moves the focus (and the selection) to `row` of the main window's list
// with the arrow keys.
inline void FocusRowByKeys(HWND main, int row) {
    ASSERT_TRUE(BringToFront(main));
    SetFocus(gui::ListWindow(main));
    PressAndPump(VK_HOME);
    for (int at = 0; at < row; ++at) PressAndPump(VK_DOWN, {}, 30);
    ASSERT_EQ(gui::FocusedRow(main), row);
}

// Opens the context menu with `open` (real input) and chooses the item of
// access key `key` once the menu shows, as a user would; the menu's texts.
inline std::vector<std::string> ChooseFromContextMenu(const std::function<void()>& open, WORD key) {
    // A command that only says why it cannot run would wait for its OK.
    gui::DialogWatcher refusals("Plinkard", IDOK);
    std::atomic<bool> chosen{false};
    std::vector<std::string> texts;
    std::thread chooser([&] {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
            HWND popup = FindWindowA("#32768", nullptr);
            if (popup != nullptr && IsWindowVisible(popup)) {
                texts = gui::MenuTexts(reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)));
                Press(key);
                break;
            }
            Sleep(20);
        }
        chosen = true;
    });
    open();
    gui::PumpUntil([&] { return chosen.load(); }, 12000);
    chooser.join();
    gui::PumpFor(300);
    EXPECT_EQ(refusals.Count(), 0) << refusals.LastText();
    return texts;
}

// The same, the menu opened by Shift+F10 on the focused row of `main`.
inline std::vector<std::string> ChooseByShiftF10(HWND main, WORD key) {
    EXPECT_TRUE(BringToFront(main));
    return ChooseFromContextMenu([] { Press(VK_F10, {VK_SHIFT}); }, key);
}

} // namespace input
