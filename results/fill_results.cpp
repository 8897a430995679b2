#include "engine/survey.h"
#include "res/resource.h"
#include "results/format.h"

void Survey::FillResults(int mode) {
    if (results != nullptr) results->BeginBulkUpdate();
    if (statusBar != nullptr) {
        char text[40];
        int32_t edges[4] = {100, 200, 300, 400};
        statusBar->SetSimple(0);
        statusBar->SetParts(4, edges);
        FormatFolderCounter(text, foldersSearched);
        statusBar->SetPartText(0, text);
        FormatFileCounter(text, fileCount);
        statusBar->SetPartText(1, text);
        FormatKilobytes(text, totalBytes);
        statusBar->SetPartText(2, text);
        FormatElapsed(text, elapsedSeconds);
        statusBar->SetPartText(3, text);
    }
    if (results != nullptr) {
        results->Reset(0);
        results->SetViewMode(mode);
        switch (mode) {
        case VIEW_BYTYPE:
            results->SetColumnTitle(0, IDS_TYPE);
            types->ForEachInOrder(*this);
            break;
        case VIEW_BYFOLDER:
            results->SetColumnTitle(0, IDS_FOLDER);
            folders->ForEach(*this);
            break;
        case VIEW_BYROOTFOLDER:
            results->SetColumnTitle(0, IDS_FOLDER);
            rootFolders->ForEach(*this);
            break;
        default: break;
        }
        results->EndBulkUpdate();
    }
}

void Survey::AddRow(TallyNode* node, int index) {
    if (results != nullptr) results->InsertRow(node, index);
}
