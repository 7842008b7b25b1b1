// The one lock around painting: held while a review pane is painted and while a report
// page is drawn, since both use the open document and the painters' shared state, and the
// print worker draws pages while the UI thread may paint panes.
//   PainterLock
#pragma once

#include <mutex>

std::recursive_mutex& PainterLock();
