// The QT view's display series, as the trend plotter reads them by number, from the QT
// screen's record for the lead shown.
//   QtTrendSeries
#include <cstring>
#include <new>

#include "holdrix/review/chart_draw.h"
#include "holdrix/review/qt_analysis.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"

static_assert(kQtMinutes == kTrendPlaces);

// Kind 0 the mean QT, 1 .. 3 the sliding slope, 5 the sliding QTc, 4 a mark (1) in every
// minute holding a beat of the "man+" selection; any other kind zeroes. Without a record
// every minute holds no value.
std::uint8_t* QtTrendSeries(RECORD_DOC_TYPE* doc, int kind) {
    auto* series = new (std::nothrow) std::uint8_t[kTrendPlaces];
    if (!series) return nullptr;
    const QTA_TYPE* q = QtAnalysis;
    if (!q) {
        std::memset(series, kNoTrendValue, kTrendPlaces);
        return series;
    }
    const int lead = QtLeadShown();
    switch (kind) {
    case 0: std::memcpy(series, q->meanQt[lead], kTrendPlaces); break;
    case 1:
    case 2:
    case 3: std::memcpy(series, q->slopeRow[lead], kTrendPlaces); break;
    case 5: std::memcpy(series, q->qtcRow[lead], kTrendPlaces); break;
    case 4: {
        std::memset(series, kNoTrendValue, kTrendPlaces);
        const int start = doc ? StartMinute(doc) : 0;
        for (std::size_t i = 0; i < q->beats.size(); ++i) {
            if (!q->beats[i].selected) continue;
            const long row = start + q->times[i] / 7500;
            if (row >= 0 && row < kTrendPlaces) series[row] = 1;
        }
        break;
    }
    default: std::memset(series, 0, kTrendPlaces); break;
    }
    return series;
}
