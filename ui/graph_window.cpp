/*
 * Draws a pie chart in a window of its own and keeps the chart for as long as the window exists.
 * WM_CREATE stores the chart's pointer in the window's extra bytes, the later handlers fetch it
 * from there and do without it when it is null, and WM_DESTROY deletes it. The private messages
 * change only the chart, so what they bring shows at the next WM_PAINT. Each paint works out areas
 * and fonts anew from the client size, then draws the title, then wedge and legend line slice by
 * slice, handing a running offset from one legend line to the next.
 */
#include "ui/graph_window.h"

#include <cstring>
#include <new>

#include "engine/wide_text.h"
#include "graph/pie_chart.h"
#include "results/format.h"

namespace {

// Null instead of an exception when memory runs out: nothing may be thrown through the window
// procedure into the system.
PieChart* NewChart() { return new (std::nothrow) PieChart(); }

// The sign of height matters to GDI: negative asks for a character height, positive for a cell
// height, which includes the internal leading.
HFONT CreateFontOf(const char* face, LONG height, LONG weight, BYTE italic, BYTE pitchAndFamily) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = pitchAndFamily;
    lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

HRGN CreateRegion(const Box& box) { return CreateRectRgn(box.left, box.top, box.right, box.bottom); }

void SetChart(HWND window, PieChart* chart) { SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(chart)); }

LRESULT OnCreate(HWND window) {
    // Without a chart the window still opens; slot 0 stays empty.
    SetChart(window, CreateGraphChart());
    // Any value but -1 lets the creation of the window go on.
    return 0;
}

LRESULT OnDestroy(HWND window) {
    PieChart* chart = GraphChart(window);
    if (chart == nullptr) return 0;
    // The slot is emptied before the delete, so that a message arriving later finds null and not a
    // freed chart.
    SetChart(window, nullptr);
    delete chart;
    return 0;
}

LRESULT OnSize(HWND window) {
    // The whole area, not just the uncovered strip: every part of the chart is placed and sized
    // from the client size, so all of it moves.
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT OnEraseBackground(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    PaintBackground(dc, client);
    return 0;
}

LRESULT OnPaint(HWND window) {
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even without a chart, since they validate the window; otherwise
    // WM_PAINT would come again and again.
    HDC dc = BeginPaint(window, &paint);
    PieChart* chart = GraphChart(window);
    if (chart != nullptr) {
        RECT client;
        GetClientRect(window, &client);
        Paint(*chart, dc, client);
    }
    EndPaint(window, &paint);
    return 0;
}

// The record must not be null: it is read whenever the window has a chart.
LRESULT OnAddSlice(HWND window, const SliceRecord* record) {
    PieChart* chart = GraphChart(window);
    if (chart != nullptr) chart->AddSlice(record->name, GetSliceValue(*record));
    return 0;
}

LRESULT OnAddOthers(HWND window, const SliceRecord* record) {
    PieChart* chart = GraphChart(window);
    // Only the value is passed on; the name in the record is not used.
    if (chart != nullptr) chart->AddOthers(GetSliceValue(*record));
    return 0;
}

LRESULT OnSetTitle(HWND window, const char* text) {
    PieChart* chart = GraphChart(window);
    if (chart != nullptr) chart->SetTitle(text);
    return 0;
}

} // namespace

PieChart* (*CreateGraphChart)() = NewChart;

// The window class must reserve extra bytes for a pointer. They start as zero, so messages that
// come before WM_CREATE read null here.
PieChart* GraphChart(HWND window) { return reinterpret_cast<PieChart*>(GetWindowLongPtrA(window, 0)); }

LRESULT CALLBACK GraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: return OnDestroy(window);
    case WM_SIZE: return OnSize(window);
    case WM_ERASEBKGND: return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: return OnPaint(window);
    case GM_ADDSLICE: return OnAddSlice(window, reinterpret_cast<const SliceRecord*>(lParam));
    case GM_SETTITLE: return OnSetTitle(window, reinterpret_cast<const char*>(lParam));
    case GM_ADDOTHERS: return OnAddOthers(window, reinterpret_cast<const SliceRecord*>(lParam));
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void PaintBackground(HDC dc, const RECT& client) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Without a pen the interior stops a pixel short on the right and bottom,
    // so one more each way covers the client area exactly.
    Rectangle(dc, 0, 0, client.right + 1, client.bottom + 1);
    // The old objects go back first, because GDI does not delete a brush that is still selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

HFONT CreateTitleFont(const Box& title) {
    return CreateFontOf("Times New Roman", -TitleFontSize(title), FW_BOLD, TRUE, FF_ROMAN | VARIABLE_PITCH);
}

HFONT CreateLabelFont(const Box& pie) {
    return CreateFontOf("Arial", -LabelFontSize(pie), FW_NORMAL, FALSE, FF_SWISS | VARIABLE_PITCH);
}

HFONT CreateLegendFont(const Box& legend) {
    // A cell height: internal leading included.
    return CreateFontOf("Arial", LegendFontSize(legend), FW_NORMAL, FALSE, FF_SWISS | VARIABLE_PITCH);
}

void Paint(const PieChart& chart, HDC dc, const RECT& client) {
    UINT oldAlign = SetTextAlign(dc, TA_CENTER);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    GraphAreas areas = ComputeAreas(client.right, client.bottom);

    HFONT legendFont = CreateLegendFont(areas.legend);
    HFONT labelFont = CreateLabelFont(areas.pie);
    HFONT titleFont = CreateTitleFont(areas.title);

    HGDIOBJ oldFont = SelectObject(dc, titleFont);
    HRGN titleRegion = CreateRegion(areas.title);
    HRGN pieRegion = CreateRegion(areas.pie);
    HRGN legendRegion = CreateRegion(areas.legend);

    // The device context takes a copy of the region, so one region can be selected many times
    // below and deleted at the end. Clipping keeps a long title out of the pie and the legend.
    SelectClipRgn(dc, titleRegion);
    Point anchor = TitleAnchor(areas.title);
    // Drawn from UTF-16: GDI's A calls read a text in the font's character
    // set, not in the program's code page, and names are in every script.
    const std::wstring title = WideText(chart.title);
    TextOutW(dc, anchor.x, anchor.y, title.c_str(), static_cast<int>(title.size()));

    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    // Restored before the slices are drawn: DrawLegendLine sets no alignment of its own, and the
    // title's centring would shift its text.
    SetTextAlign(dc, oldAlign);

    int32_t offset = 0;
    for (int32_t i = 0; i < chart.sliceCount; ++i) {
        SelectClipRgn(dc, pieRegion);
        DrawWedge(*chart.slices[i], dc, areas.pie, labelFont);
        SelectClipRgn(dc, legendRegion);
        DrawLegendLine(*chart.slices[i], chart.total, dc, areas.legend, offset, legendFont);
    }

    SelectClipRgn(dc, nullptr);
    DeleteObject(titleRegion);
    DeleteObject(pieRegion);
    DeleteObject(legendRegion);
    DeleteObject(titleFont);
    DeleteObject(labelFont);
    DeleteObject(legendFont);
}

void DrawWedge(const PieSlice& slice, HDC dc, const Box& area, HFONT labelFont) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH brush = CreateSolidBrush(slice.colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldFont = SelectObject(dc, labelFont);
    int oldMode = SetBkMode(dc, TRANSPARENT);

    WedgeGeometry g = ComputeWedge(area, slice.startAngle, slice.endAngle, slice.percent);
    if (g.drawn) {
        // The platform's pie runs counterclockwise on the screen from the
        // first ray to the second: from the end back to the start.
        Pie(dc, g.ellipse.left, g.ellipse.top, g.ellipse.right, g.ellipse.bottom, g.endPoint.x, g.endPoint.y,
            g.startPoint.x, g.startPoint.y);

        if (slice.Labelled()) {
            // The longest int, -2147483648, with its percent sign and NUL takes 13 bytes, so 16
            // are enough for wsprintfA, which checks no size.
            char label[16];
            int length = wsprintfA(label, "%d%%", slice.percent);
            UINT align = (g.labelHorizontal == LabelHorizontal::Left ? TA_LEFT : TA_RIGHT) |
                         (g.labelVertical == LabelVertical::Top ? TA_TOP : TA_BASELINE);
            UINT oldAlign = SetTextAlign(dc, align);
            TextOutA(dc, g.labelAnchor.x, g.labelAnchor.y, label, length);
            SetTextAlign(dc, oldAlign);
        }
    }

    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

// The name must stay at the front: FittedLegendText finds the size and share by skipping the
// name's length.
std::string LegendText(const PieSlice& slice, uint64_t total) {
    return std::string(slice.name) + " (" + FormatAutomaticSize(slice.value) + ", " + FormatShare(slice.value, total) +
           ")";
}

// Measures with the font selected in dc, so the legend font must be selected first. With 10 pixels
// a character and a room of 210, "GZ File (459 MB, 49 %)" needs 220; the name loses four
// characters and "...ile (459 MB, 49 %)" takes exactly 210. If even an empty name is too wide, the
// dots, size and share are returned all the same, wider than the room.
std::wstring FittedLegendText(HDC dc, const PieSlice& slice, uint64_t total, int room) {
    auto widthOf = [dc](const std::wstring& shown) {
        SIZE extent = {0, 0};
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
        return extent.cx;
    };
    const std::wstring text = WideText(LegendText(slice, total).c_str());
    if (widthOf(text) <= room) return text;
    // The name loses its beginning to "...", so that its size and share stay
    // in sight and a path keeps the folder's own name.
    std::wstring name = WideText(slice.name);
    const std::wstring sizes = text.substr(name.size());
    while (!name.empty() && widthOf(L"..." + name + sizes) > room) {
        name.erase(0, 1);
        // Never half of a character beyond the basic plane.
        if (!name.empty() && name.front() >= 0xDC00 && name.front() <= 0xDFFF) name.erase(0, 1);
    }
    return L"..." + name + sizes;
}

void DrawLegendLine(const PieSlice& slice, uint64_t total, HDC dc, const Box& area, int32_t& offset, HFONT legendFont) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH brush = CreateSolidBrush(slice.colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldFont = SelectObject(dc, legendFont);
    int oldMode = SetBkMode(dc, TRANSPARENT);

    SIZE extent = {0, 0};
    const std::wstring whole = WideText(LegendText(slice, total).c_str());
    // The uncut text gives the line height, because the room for the text is known only once the
    // line has been laid out.
    GetTextExtentPoint32W(dc, whole.c_str(), static_cast<int>(whole.size()), &extent);
    LegendLineGeometry line = ComputeLegendLine(area, offset, extent.cy);
    Rectangle(dc, line.square.left, line.square.top, line.square.right, line.square.bottom);
    // The room runs from where the text starts, right of the area's left edge by whatever the
    // layout took, to the area's right edge.
    const std::wstring text = FittedLegendText(dc, slice, total, area.right - line.text.x);
    TextOutW(dc, line.text.x, line.text.y, text.c_str(), static_cast<int>(text.size()));
    offset = line.nextOffset;

    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    SetBkMode(dc, oldMode);
}
