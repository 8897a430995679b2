#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "graph/graph_layout.h"
#include "ui/window_messages.h"
#include "graph/slice_record.h"

constexpr char GRAPH_WINDOW_CLASS[] = "PlinkardGraphWindow";

class PieChart;
class PieSlice;

// The window procedure of GRAPH_WINDOW_CLASS: one pie chart per window,
// kept in window slot 0 and owned by the window. GM_ADDSLICE takes a
// SliceRecord*, GM_SETTITLE a NUL-terminated text (kept to PIE_TEXT_SIZE);
// both are sent (not posted) by the thread that owns the window, and neither
// repaints. All on the window's own thread.
LRESULT CALLBACK GraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The chart in slot 0 of a graph window; null when the window could not get
// one (then it paints its background only and ignores the chart messages).
PieChart* GraphChart(HWND window);

// Makes the chart of a new graph window; null when no memory can be had.
// Replaceable so that a window without a chart can be made on purpose.
extern PieChart* (*CreateGraphChart)();

// The button-face background over the whole client rectangle `client`.
void PaintBackground(HDC dc, const RECT& client);

// Draws `chart` (title, then each slice's wedge with its label and its legend
// line) into `dc` for a client rectangle of (0, 0, client.right,
// client.bottom). Leaves the context's objects and modes as it found them and
// no clip region selected; every object it makes is deleted before it returns.
void Paint(const PieChart& chart, HDC dc, const RECT& client);

// The three fonts of a paint, each sized from its area. The caller deletes them.
HFONT CreateTitleFont(const Box& title);
HFONT CreateLabelFont(const Box& pie);
HFONT CreateLegendFont(const Box& legend);

// One slice's wedge inside `area` (the pie area), and its percentage label
// when the slice is wide enough to have one.
void DrawWedge(const PieSlice& slice, HDC dc, const Box& area, HFONT labelFont);
// What a slice's legend line reads: its name, size and share of the chart's
// `total`, "GZ File (459 MB, 49 %)".
std::string LegendText(const PieSlice& slice, uint64_t total);
// That text as it fits in `room` pixels of `dc`'s font: whole, or with the
// name's beginning cut to "..." (the size and share are never cut).
std::wstring FittedLegendText(HDC dc, const PieSlice& slice, uint64_t total, int room);
// One slice's legend line at `offset` below the top of `area`; advances
// `offset` to the next line.
void DrawLegendLine(const PieSlice& slice, uint64_t total, HDC dc, const Box& area, int32_t& offset, HFONT legendFont);
