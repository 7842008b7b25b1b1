// The painters' shared geometry.
//   PanelGeom, ScreenLeftMargin, SetChartGeometry
#include "holdrix/review/panel_geometry.h"

#include "holdrix/base/settings.h"

// Holds one global drawing geometry that painters overwrite in turn, so its values last only until
// the next setter runs.
PANEL_GEOM_TAB PanelGeom;
int ScreenLeftMargin = 50;

// Colours 2 to 4, row height, line mode, point step and the strip fields keep their previous
// values.
void SetChartGeometry(int leftMargin) {
    PanelGeom.leftMargin = leftMargin;
    PanelGeom.bottomMargin = 19;
    PanelGeom.rightMargin = 20;
    PanelGeom.topMargin = 13;
    PanelGeom.textHeight = 14;
    PanelGeom.tickLength = 3;
    PanelGeom.colour1 = SettingsColor(9 + 4);
}
