#pragma once
#include <windows.h>

#include <vector>

class MainController;

// One command of the main window: its id (IDM_...), what it does, and
// whether the menu bar offers it now (null: the bar leaves its item as it
// is, such as the context menu's commands).
struct MainCommand {
    UINT id;
    void (*run)(MainController& main);
    bool (*enabled)(const MainController& main);
};

// Every command of the main window's menus, keys and context menu: what
// WM_COMMAND runs and what the menu bar grays.
const std::vector<MainCommand>& MainCommands();

// Runs command `id` (WM_COMMAND) when the table says it is enabled, and
// does nothing when it is not; false when it is none of them.
bool RunMainCommand(MainController& main, UINT id);

// The menu bar as it opens (WM_INITMENU): each command enabled or grayed by
// the table, and the view shown checked (none in a drill-down). Another menu
// is left alone.
void UpdateMainMenu(const MainController& main, HMENU menu);
