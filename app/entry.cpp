#include "app/entry.h"

#include <commctrl.h>
#include <objbase.h>

#include "app/main_window.h"
#include "app/process_state.h"
#include "engine/shared_texts.h"
#include "ui/graph_window.h"
#include "ui/window_messages.h"
#include "res/resource.h"

ATOM RegisterWindowClasses(HINSTANCE instance) {
    WNDCLASSA graphClass{};
    graphClass.style = 0;
    graphClass.lpfnWndProc = GraphWndProc;
    graphClass.cbWndExtra = sizeof(LONG_PTR); // the chart (slot 0)
    graphClass.hInstance = instance;
    graphClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    graphClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    graphClass.hbrBackground = nullptr; // the graph erases its own background
    graphClass.lpszClassName = GRAPH_WINDOW_CLASS;
    if (RegisterClassA(&graphClass) == 0) return 0;

    WNDCLASSA mainClass{};
    mainClass.style = 0;
    mainClass.lpfnWndProc = MainWndProc;
    mainClass.cbWndExtra = MAIN_WINDOW_EXTRA_BYTES;
    mainClass.hInstance = instance;
    mainClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    mainClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    mainClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    mainClass.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    mainClass.lpszClassName = MAIN_WINDOW_CLASS;
    AppInstance = instance;
    return RegisterClassA(&mainClass);
}

int CreateMainWindow(HINSTANCE instance, LPSTR commandLine, int showCommand) {
    AppInstance = instance;
    // Clipping the children keeps the white background from being painted
    // over the list and the status bar when the window grows.
    MainWindowHandle = CreateWindowExA(0, MAIN_WINDOW_CLASS, PROGRAM_NAME, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                       instance, nullptr);
    if (MainWindowHandle == nullptr) return 0;
    ShowWindow(MainWindowHandle, showCommand);
    UpdateWindow(MainWindowHandle);
    // The text lives as long as the process, so its address can be posted.
    if (commandLine[0] != '\0')
        PostMessageA(MainWindowHandle, UM_STARTSURVEY, 0, reinterpret_cast<LPARAM>(commandLine));
    return 1;
}

namespace {

// Ctrl+C and Ctrl+A in an edit box, such as the list's own while a name is
// edited in place, copy and select its text, not the rows; Backspace
// deletes a character there rather than going back.
bool IsEditBoxKey(const MSG* msg) {
    if (msg->message != WM_KEYDOWN) return false;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (!(msg->wParam == VK_BACK || (control && (msg->wParam == 'C' || msg->wParam == 'A')))) return false;
    char className[16] = "";
    GetClassNameA(msg->hwnd, className, sizeof className);
    return lstrcmpiA(className, "Edit") == 0;
}

} // namespace

void HandleLoopMessage(MSG* msg) {
    if (IsDialogMessageA(ProgressDialogHandle.load(), msg)) return;
    // Loaded once; a table from the resources lives as long as the module.
    static HACCEL keys = nullptr;
    if (keys == nullptr) keys = LoadAcceleratorsA(AppInstance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    HWND main = MainWindowHandle;
    bool forMain = main != nullptr && (msg->hwnd == main || IsChild(main, msg->hwnd));
    if (forMain && CancelSurveyOnEscape(main, *msg)) return;
    if (forMain && !IsEditBoxKey(msg) && TranslateAcceleratorA(main, keys, msg)) return;
    TranslateMessage(msg);
    DispatchMessageA(msg);
}

int RunApplication(HINSTANCE instance, LPSTR commandLine, int showCommand) {
    ProgressDialogHandle = nullptr;
    InitCommonControls();
    if (FAILED(CoInitialize(nullptr))) return 0;
    // Start-up failures end quietly with 0, as the program always has.
    if (RegisterWindowClasses(instance) == 0 || CreateMainWindow(instance, commandLine, showCommand) == 0) {
        CoUninitialize();
        return 0;
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) HandleLoopMessage(&msg);
    CoUninitialize();
    return static_cast<int>(msg.wParam);
}

// Taken from the process's own command line rather than the runtime's copy,
// so that quotes and trailing blanks reach the survey exactly as typed.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return RunApplication(instance, CommandLineTail(GetCommandLineA()), showCommand);
}
