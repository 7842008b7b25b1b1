// The drawing half of the dialogs' common tail: fills in DialogPainting (dialog_common.h)
// with the colour answer (the pool brush of a settings colour, also the text background) and
// the progress bars' painters. The GDI pool installs it as it is linked in, so it is there
// wherever the program draws and missing only from the tools that draw nothing.
//   InstallDialogPainting
#pragma once

void InstallDialogPainting();
