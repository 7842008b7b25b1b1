// The system wait cursor while a long edit or load runs; the cursor before it comes back
// when the scope ends.
//   WAIT_CURSOR_SCOPE
#pragma once

#include "holdrix/base/frame_state.h"
#include "platform/ui/window.h"

class WAIT_CURSOR_SCOPE {
public:
    WAIT_CURSOR_SCOPE() : old_(WaitCursor ? plat::SetCursor(WaitCursor) : nullptr) {}
    ~WAIT_CURSOR_SCOPE() {
        if (WaitCursor) plat::SetCursor(old_);
    }
    WAIT_CURSOR_SCOPE(const WAIT_CURSOR_SCOPE&) = delete;
    WAIT_CURSOR_SCOPE& operator=(const WAIT_CURSOR_SCOPE&) = delete;

private:
    plat::HCURSOR old_;
};
