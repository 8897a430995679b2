/*
 * Turns the current results list into a pie-chart window. ChooseGraphRows reads the list and asks
 * its questions through the two adapters here, so the choice itself touches no window. Each chosen
 * row then goes to a new window as one message, in display order, followed by the remainder and
 * last the title.
 */
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "engine/survey.h"
#include "graph/graph_choice.h"
#include "graph/graph_window.h"
#include "res/resource.h"
#include "results/results_list.h"

namespace {

const char kCaption[] = "Plinkard";

// The rows of the main window's list, in its current display order.
class ListRows final : public GraphRowSource {
public:
    explicit ListRows(ResultsList& list) : list(list) {}

    int32_t RowCount() override { return list.GetRowCount(); }
    int32_t SelectedCount() override { return list.GetSelectedCount(); }
    int32_t ReadRow(int32_t index, bool& selected, TallyNode*& node) override {
        LVITEMA item{};
        if (list.GetRow(index, &item) == 0) return 0;
        // Masked because the state can carry other bits too, such as the focus.
        selected = (item.state & LVIS_SELECTED) != 0;
        node = reinterpret_cast<TallyNode*>(item.lParam);
        return 1;
    }

private:
    ResultsList& list;
};

// Message boxes owned by the main window.
class BoxPrompter final : public GraphPrompter {
public:
    explicit BoxPrompter(HWND owner) : owner(owner) {}

    void Warn(const char* text) override { MessageBoxA(owner, text, kCaption, MB_ICONWARNING); }
    GraphAnswer Ask(const char* text) override {
        switch (MessageBoxA(owner, text, kCaption, MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDYES:
            return GraphAnswer::Yes;
        case IDNO:
            return GraphAnswer::No;
        // Also taken when MessageBoxA fails and returns 0, so a question that could not be shown
        // gives no graph.
        default:
            return GraphAnswer::Cancel;
        }
    }

private:
    HWND owner;
};

void SendSlice(HWND graph, SliceRecord& record, uint64_t value) {
    // Stored low byte first: 258 becomes 2, 1 and six zeros.
    SetSliceValue(record, value);
    // SendMessageA returns only once the window procedure has handled the message, so the caller
    // may reuse the record at once.
    SendMessageA(graph, GM_ADDSLICE, 0, reinterpret_cast<LPARAM>(&record));
}

} // namespace

void Survey::ShowGraph(WindowHandle ownerHandle) {
    HWND owner = static_cast<HWND>(ownerHandle);
    // Gives null both for null `results` and for a view of another type; neither is charted.
    ResultsList* list = dynamic_cast<ResultsList*>(results);
    if (list == nullptr) return;

    ListRows rows(*list);
    BoxPrompter prompter(owner);
    GraphChoice choice = ChooseGraphRows(rows, prompter, totalBytes);
    if (!choice.makeGraph) return;

    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    // Created without an owner window, so it can go behind the main window and is not destroyed
    // along with it.
    HWND graph = CreateWindowExA(0, "PlinkardGraphWindow", "Plinkard Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                                 nullptr);
    if (graph == nullptr) return;

    // The window copies what it is sent, so one record serves every slice.
    SliceRecord record;
    for (int32_t i = 0; i < choice.rowCount; ++i) {
        // Clears what a longer earlier name would leave behind a shorter one.
        std::memset(&record, 0, sizeof record);
        choice.rows[i]->GetNameText(record.name, sizeof record.name);
        SendSlice(graph, record, choice.rows[i]->totalBytes);
    }
    // With a total of 100 bytes and chosen rows of 50 and 20, this slice is 30.
    if (choice.addOthers) {
        std::memset(&record, 0, sizeof record);
        lstrcpynA(record.name, "Others", sizeof record.name);
        SendSlice(graph, record, choice.remainder);
    }
    if (rootPath != nullptr) {
        std::memset(&record, 0, sizeof record);
        rootPath->CopyTo(record.name, sizeof record.name);
        SendMessageA(graph, GM_SETTITLE, 0, reinterpret_cast<LPARAM>(record.name));
    }

    // One paint, with every slice and the title in place.
    ShowWindow(graph, SW_SHOWNORMAL);
    UpdateWindow(graph);
}
