// Opening and closing the document as the main window sees it.
//   OpenRecordDocument, CloseRecordDocument, RestoreRememberedScreenMode
#include <cctype>
#include <cstring>
#include <new>

#include "holdrix/review/doc_panes.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/window_paint.h"

namespace {

// The screen as the document sizes its panes: pixels and millimetres of the display.
SCREEN_METRICS DisplayMetrics(plat::HWND main) {
    SCREEN_METRICS screen{};
    plat::HDC dc = plat::GetDC(main);
    if (dc) {
        screen.widthPixels = static_cast<std::uint32_t>(plat::GetDeviceCaps(dc, plat::HORZRES));
        screen.heightPixels = static_cast<std::uint32_t>(plat::GetDeviceCaps(dc, plat::VERTRES));
        screen.widthMillimetres = static_cast<std::uint32_t>(plat::GetDeviceCaps(dc, plat::HORZSIZE));
        screen.heightMillimetres = static_cast<std::uint32_t>(plat::GetDeviceCaps(dc, plat::VERTSIZE));
        plat::ReleaseDC(main, dc);
    }
    return screen;
}

}  // namespace

int OpenRecordDocument(plat::HINSTANCE instance, plat::HWND main, const char* recordPath) {
    if (!recordPath || !*recordPath) return 0;
    // The document is made on the first successful open and reused for every later record.
    const bool fresh = RecordDoc == nullptr;
    if (fresh) {
        RecordDoc = new (std::nothrow) RECORD_DOC_TYPE{};
        if (!RecordDoc) return 1;
        ConstructRecordDoc(RecordDoc, DisplayMetrics(main));
    }
    RECORD_DOC_TYPE* doc = RecordDoc;
    CloseDocFile(doc);
    // A record that cannot be read leaves no document behind that shows nothing.
    if (!LoadRecordDoc(doc, recordPath)) {
        if (fresh) CloseRecordDocument();
        return 0;
    }
    std::strncpy(doc->path, recordPath, sizeof doc->path - 1);
    doc->path[sizeof doc->path - 1] = 0;
    const char* dot = std::strrchr(recordPath, '.');
    doc->storageForm = dot && std::toupper(static_cast<unsigned char>(dot[1])) == 'D' ? 'D' : 'X';
    if (doc->stTrend) FreeStTrend(doc);
    if (doc->auxBlock) FreeDocAuxBlock(doc);
    CreateDocPanes(doc, instance, main);
    SetViewMode(doc, 6);
    // The event panes take their events from the event list just read: the indices they
    // held belong to the list before (a re-analysis adds and removes events, another record
    // has other ones), and would show events of other kinds.
    StepPanes(doc, 0);
    doc->lastSelection = -1;
    return 1;
}

void CloseRecordDocument() {
    if (!RecordDoc) return;
    RECORD_DOC_TYPE* doc = RecordDoc;
    DestroyRecordDoc(doc);
    for (DRAW_WIN_TYPE*& pane : doc->panes) {
        DestroyDrawPane(pane);
        delete pane;
        pane = nullptr;
    }
    delete doc;
    RecordDoc = nullptr;
}
