#pragma once
// Helpers of the graph window tests: finding this thread's graph windows,
// reading a window's chart back, making windows with given slices (the
// canvas to paint into and read pixels from is gui::Canvas).
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ui/graph_window.h"
#include "graph/pie_chart.h"
#include "res/resource.h"
#include "tests/gui/gui_support.h"

namespace graphtest {

inline BOOL CALLBACK CollectGraphWindow(HWND window, LPARAM found) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "PlinkardGraphWindow") == 0) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// This thread's graph windows.
inline std::vector<HWND> GraphWindows() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), CollectGraphWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Destroys, when it goes, every graph window made while it lived.
class GraphWindowSweeper {
public:
    GraphWindowSweeper() {
        for (HWND window : GraphWindows()) before.insert(window);
    }
    ~GraphWindowSweeper() {
        for (HWND window : New()) DestroyWindow(window);
        gui::PumpPending();
    }
    GraphWindowSweeper(const GraphWindowSweeper&) = delete;
    GraphWindowSweeper& operator=(const GraphWindowSweeper&) = delete;

    // The graph windows made since this sweeper was made.
    std::vector<HWND> New() const {
        std::vector<HWND> made;
        for (HWND window : GraphWindows())
            if (!before.count(window)) made.push_back(window);
        return made;
    }

private:
    std::set<HWND> before;
};

struct SliceCopy {
    std::string name;
    uint64_t value = 0;
    int32_t startAngle = 0;
    int32_t endAngle = 0;
    int32_t percent = 0;
    uint32_t colour = 0;
    bool operator==(const SliceCopy& o) const {
        return name == o.name && value == o.value && startAngle == o.startAngle && endAngle == o.endAngle &&
               percent == o.percent && colour == o.colour;
    }
};

struct ChartCopy {
    bool present = false;
    std::string title;
    std::vector<SliceCopy> slices;
    uint64_t total = 0;
    bool operator==(const ChartCopy& o) const {
        return present == o.present && title == o.title && slices == o.slices && total == o.total;
    }
};

inline std::ostream& operator<<(std::ostream& out, const SliceCopy& s) {
    return out << "{\"" << s.name << "\", " << s.value << ", " << s.startAngle << "-" << s.endAngle << ", " << s.percent
               << "%}";
}
inline std::ostream& operator<<(std::ostream& out, const ChartCopy& c) {
    if (!c.present) return out << "(no chart)";
    out << "\"" << c.title << "\" total " << c.total << ":";
    for (const SliceCopy& s : c.slices) out << " " << s;
    return out;
}

// What a window's chart (slot 0) holds.
inline ChartCopy ReadChart(HWND window) {
    ChartCopy copy;
    const PieChart* chart = reinterpret_cast<const PieChart*>(GetWindowLongPtrA(window, 0));
    if (chart == nullptr) return copy;
    copy.present = true;
    copy.title = chart->title;
    copy.total = chart->total;
    for (int32_t i = 0; i < chart->sliceCount; ++i) {
        const PieSlice& s = *chart->slices[i];
        copy.slices.push_back({s.name, s.value, s.startAngle, s.endAngle, s.percent, s.colour});
    }
    return copy;
}

inline void SendSlice(HWND window, const char* name, uint64_t value) {
    SliceRecord record;
    std::memset(&record, 0, sizeof record);
    lstrcpynA(record.name, name, sizeof record.name);
    SetSliceValue(record, value);
    SendMessageA(window, GM_ADDSLICE, 0, reinterpret_cast<LPARAM>(&record));
}

struct NamedValue {
    std::string name;
    uint64_t value;
};

// A graph window made as the graph request makes it, then moved to (x, y)
// and sized to a client area of width x height, shown and painted.
inline HWND MakeGraphWindow(const std::vector<NamedValue>& slices, const char* title, int width, int height, int x = 0,
                            int y = 0) {
    HWND window = CreateWindowExA(0, "PlinkardGraphWindow", "Plinkard Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) return nullptr;
    for (const NamedValue& slice : slices) SendSlice(window, slice.name.c_str(), slice.value);
    if (title != nullptr) SendMessageA(window, GM_SETTITLE, 0, reinterpret_cast<LPARAM>(title));
    // The frame's size differs between set-ups: measure it, then size again.
    SetWindowPos(window, HWND_TOP, x, y, width, height, SWP_SHOWWINDOW);
    RECT client, frame;
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    SetWindowPos(window, HWND_TOP, x, y, width + (frame.right - frame.left) - client.right,
                 height + (frame.bottom - frame.top) - client.bottom, SWP_SHOWWINDOW);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    gui::PumpFor(100);
    return window;
}

using gui::Canvas;

inline uint32_t ButtonFace() { return GetSysColor(COLOR_BTNFACE) & 0xFFFFFF; }

// A point inside the wedge of angles [start, end] at `fraction` of the
// ellipse's half sizes from the centre, on the wedge's middle ray.
inline POINT InsideWedge(const WedgeGeometry& g, int32_t start, int32_t end, double fraction = 0.5) {
    double middle = (start + end) * 0.5 * 3.14159265358979323846 / 180.0;
    double hw = (g.ellipse.right - g.ellipse.left) / 2.0;
    double hh = (g.ellipse.bottom - g.ellipse.top) / 2.0;
    return {static_cast<LONG>(std::lround(g.centre.x + fraction * hw * std::cos(middle))),
            static_cast<LONG>(std::lround(g.centre.y + fraction * hh * std::sin(middle)))};
}

} // namespace graphtest
