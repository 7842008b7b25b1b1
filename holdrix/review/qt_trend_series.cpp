// The QT view's display series, as the trend plotter reads them by number. The QT view
// does not compute its series yet: every minute is "no value".
//   QtTrendSeries
#include <cstring>
#include <new>

#include "holdrix/review/chart_draw.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"

std::uint8_t* QtTrendSeries(RECORD_DOC_TYPE*, int) {
    auto* series = new (std::nothrow) std::uint8_t[kTrendPlaces];
    if (series) std::memset(series, kNoTrendValue, kTrendPlaces);
    return series;
}
