// A pane's save and print buttons: the strip save dialog, the print marks of a section, a
// strip or a beat, and the full-disclosure page list.
//   OpenStripSaveDialog   the save button: dialog 240, then the strip beside the recording
//   PrintFromPane         the print button (the command's high word 1: it went down)
#pragma once

#include "holdrix/recordings/record_doc.h"
#include "platform/ui/ui_types.h"

int OpenStripSaveDialog(RECORD_DOC_TYPE* doc, int command, plat::HWND pane);
int PrintFromPane(RECORD_DOC_TYPE* doc, int command, plat::HWND pane);
