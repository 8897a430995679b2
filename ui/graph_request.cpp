#include "ui/graph_request.h"

#include <algorithm>
#include <cstring>

#include "engine/shared_texts.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "ui/graph_window.h"

namespace {

const char kCaption[] = PROGRAM_NAME;

// Message boxes owned by the main window.
class BoxPrompter final : public GraphPrompter {
public:
    explicit BoxPrompter(HWND owner) : owner(owner) {}

    void Warn(const char* text) override { MessageBoxA(owner, text, kCaption, MB_ICONWARNING); }
    GraphAnswer Ask(const char* text) override {
        switch (MessageBoxA(owner, text, kCaption, MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDYES: return GraphAnswer::Yes;
        case IDNO: return GraphAnswer::No;
        default: return GraphAnswer::Cancel;
        }
    }

private:
    HWND owner;
};

void SendSlice(HWND graph, SliceRecord& record, uint64_t value) {
    SetSliceValue(record, value);
    SendMessageA(graph, GM_ADDSLICE, 0, reinterpret_cast<LPARAM>(&record));
}

} // namespace

RECT GraphWindowPlace(HWND owner) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT main = work;
    if (owner != nullptr) GetWindowRect(owner, &main);
    // Two thirds of the main window each way, a caption's height in from its
    // corner, so that its list and status bar stay in sight; never smaller
    // than a legible chart, never beyond the work area.
    const LONG step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    LONG width = std::max<LONG>((main.right - main.left) * 2 / 3, 360);
    LONG height = std::max<LONG>((main.bottom - main.top) * 2 / 3, 280);
    width = std::min(width, work.right - work.left);
    height = std::min(height, work.bottom - work.top);
    LONG left = std::min(main.left + step, work.right - width);
    LONG top = std::min(main.top + step, work.bottom - height);
    left = std::max(left, work.left);
    top = std::max(top, work.top);
    return RECT{left, top, left + width, top + height};
}

void ShowGraph(const char* title, uint64_t totalBytes, GraphRowSource& rows, HWND owner) {
    BoxPrompter prompter(owner);
    GraphChoice choice = ChooseGraphRows(rows, prompter, totalBytes);
    if (!choice.makeGraph) return;

    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    const RECT place = GraphWindowPlace(owner);
    HWND graph = CreateWindowExA(0, GRAPH_WINDOW_CLASS, PROGRAM_NAME " Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 place.left, place.top, place.right - place.left, place.bottom - place.top, nullptr,
                                 nullptr, instance, nullptr);
    if (graph == nullptr) return;

    // The window copies what it is sent, so one record serves every slice.
    SliceRecord record;
    for (int32_t i = 0; i < choice.rowCount; ++i) {
        std::memset(&record, 0, sizeof record);
        choice.rows[i]->name->CopyTo(record.name, sizeof record.name);
        SendSlice(graph, record, choice.rows[i]->totalBytes);
    }
    if (choice.addOthers) {
        std::memset(&record, 0, sizeof record);
        lstrcpynA(record.name, "Others", sizeof record.name);
        SetSliceValue(record, choice.remainder);
        SendMessageA(graph, GM_ADDOTHERS, 0, reinterpret_cast<LPARAM>(&record));
    }
    if (title != nullptr) {
        std::memset(&record, 0, sizeof record);
        CopyBoundedText(record.name, title, sizeof record.name);
        SendMessageA(graph, GM_SETTITLE, 0, reinterpret_cast<LPARAM>(record.name));
    }

    // One paint, with every slice and the title in place.
    ShowWindow(graph, SW_SHOWNORMAL);
    UpdateWindow(graph);
}
