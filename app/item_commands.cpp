#include "app/item_commands.h"

// Placeholder bodies until the item commands land.
void OpenSelectedFolder(HWND) {}
void StartFromSelectedFolder(HWND) {}
void FindSelectedType(HWND) {}
