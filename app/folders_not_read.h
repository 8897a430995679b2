#pragma once
#include <windows.h>

#include <string>
#include <vector>

class MainController;

// View > Folders Not Read...: a small window listing each folder the last
// (or the running) survey could not read whole, with the reason the report
// and a saved survey give, sortable by either column, with Copy. One such
// window at a time; asked again, it shows the folders as they stand now.
// The main window's thread.
void ShowFoldersNotRead(MainController& main);

// The window's class name, and its list's id, for whoever looks for them.
constexpr char FOLDERS_NOT_READ_CLASS[] = "PlinkardFoldersNotReadWindow";
constexpr int FOLDERS_NOT_READ_LIST = 100;
constexpr int FOLDERS_NOT_READ_COPY = 101;
constexpr int FOLDERS_NOT_READ_NOTE_ID = 102;

// The window's title and the note above the list.
constexpr char FOLDERS_NOT_READ_TITLE[] = "Folders Not Read";
constexpr char FOLDERS_NOT_READ_NOTE[] =
    "These folders could not be read, so the survey leaves out what they hold. Click a heading to sort.";

// One row: the folder and why it could not be read.
struct FolderNotRead {
    std::string folder;
    std::string reason;
};
// The rows as text for the clipboard: "Folder\tReason" then one line a row.
std::string FoldersNotReadText(const std::vector<FolderNotRead>& rows);
