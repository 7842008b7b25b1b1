// Watching the texts drawn on windows, as a tool or a test looks at a screen's layout.
//   DRAWN_TEXT        one text: its cell and baseline in its top-level window's image, and
//                     the part of that image its DC drew on
//   WatchDrawnTexts   notes every text drawn on a window from now on (null: stops)
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace plat {

struct DRAWN_TEXT {
    std::string text;
    RECT box;      // the text's cell up to its last letter, image coordinates
    int baseline;  // where the letters stand in it (the descent below)
    RECT visible;  // the part of the image the DC drew on: the window's, cut by its
                   // ancestors and, in a paint, by the paint's update area
};

// Only the thread that paints uses it.
void WatchDrawnTexts(std::vector<DRAWN_TEXT>* into);

}  // namespace plat
