// The heart-rate trend drawn from the mark blocks: per minute the highest and lowest rate of
// an 8-beat moving mean.
//   DrawMarkHrTrend
#include <algorithm>
#include <vector>

#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/trend_painters.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"

namespace {

// Turns stored beat intervals into two polylines, one point per minute: upper for the highest
// rate, lower for the lowest. DrawMarkHrTrend walks the blocks in order and feeds each usable
// interval into a ring of eight. It tracks the longest and shortest mean, and when the running
// position crosses a minute boundary it hands both rates to MINUTE_LINES. That struct remembers
// the previous point, so minutes must arrive in ascending order.
constexpr int kUnitsPerMinute = 15000;  // mark lengths and block positions: 4 ms units
constexpr int kNoDataRate = 10;

struct MINUTE_LINES {
    plat::HDC dc;
    int left, bottom, offset;
    long step, vscale;
    int index = -1;  // the minute drawn last
    int lastX = 0, lastMax = 0, lastMin = 0;

    // vscale is pixels per beat in 1/1024: with a panel 232 high it is 1024, so rate 75 lands 75 +
    // 19 pixels above bottom.
    int Y(int rate) const { return bottom - static_cast<int>(rate * vscale >> 10) - 19; }
    void Close(int minute, int maxRate, int minRate) {
        const int x = static_cast<int>(minute * step >> 10) + offset + left;
        // The first minute has no predecessor, so it just stores its point.
        if (index >= 0) {
            UsePen(dc, PanelGeom.colour2);
            Line(dc, lastX, Y(lastMax), x, Y(maxRate));
            UsePen(dc, PanelGeom.colour1);
            Line(dc, lastX, Y(lastMin), x, Y(minRate));
        }
        index = minute;
        lastX = x;
        lastMax = maxRate;
        lastMin = minRate;
    }
};

}  // namespace

void DrawMarkHrTrend(plat::HWND, plat::HDC dc, int left, int top, int right, int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !dc || doc->markBlockCount == 0 || doc->markBlocks.size() < doc->markBlockCount * kMarkBlockSize)
        return;
    const int L = ScreenLeftMargin;
    MINUTE_LINES lines{dc, left + L, bottom, 0, 0, 0};
    lines.step = (static_cast<long>(right - left - L - 20) * 1024) / kTrendMinutes;
    lines.offset = static_cast<int>(StartMinute(doc) * lines.step >> 10);
    lines.vscale = static_cast<long>(bottom - top - 32) * 1024 / 200;

    int ring[8];
    // sum must equal the ring's total, here 8 * 250. The preset 250 units are one second, so the
    // first means lean towards 60 a minute.
    std::fill(ring, ring + 8, 250);
    int ringAt = 0, sum = 2000;
    int largest = 31, smallest = 1000;
    int minute = -1;
    long position = 0;
    auto closeMinute = [&](int m) {
        // A minute whose smallest mean is 0 has no rate: drawn as a minute without data.
        const int maxRate = smallest > 0 ? kUnitsPerMinute / smallest : kNoDataRate;
        // Rates invert the means: a longest mean of 200 units (800 ms) gives a lowest rate of 75.
        const int minRate = largest > 0 ? kUnitsPerMinute / largest : kNoDataRate;
        if (m < kTrendMinutes) lines.Close(m, maxRate, minRate);
        largest = 31;
        smallest = 1000;
    };
    for (std::uint32_t b = 0; b < doc->markBlockCount; ++b) {
        const std::uint8_t* block = doc->markBlocks.data() + b * kMarkBlockSize;
        if (GetU16(block + 2) == 65535) continue;
        const long start = static_cast<long>(GetU32(block));
        const int blockMinute = static_cast<int>(start / kUnitsPerMinute);
        // The curve starts at the first used block's minute; nothing is drawn before it.
        if (minute < 0) minute = blockMinute;
        for (int m = minute + 1; m < blockMinute && m < kTrendMinutes; ++m) lines.Close(m, kNoDataRate, kNoDataRate);
        if (blockMinute > minute) minute = blockMinute;
        position = start;
        for (int i = 0; i < kMarksPerBlock; ++i) {
            const std::uint16_t mark = GetU16(block + 4 + 2 * i);
            if (mark == 65535) break;
            const int rr = mark & 0x7FF;
            // A mark with bit 0x4000 stays out of the mean, yet its interval still advances
            // position below, which keeps later beats in their right minute.
            if (!(mark & 0x4000)) {
                sum += rr - ring[ringAt];
                ring[ringAt] = rr;
                ringAt = (ringAt + 1) % 8;
                const int mean = sum / 8;
                largest = std::max(largest, mean);
                smallest = std::min(smallest, mean);
            }
            position += rr;
            if (position >= static_cast<long>(minute + 1) * kUnitsPerMinute && minute < kTrendMinutes) {
                closeMinute(minute);
                const int next = static_cast<int>(position / kUnitsPerMinute);
                for (int m = minute + 1; m < next && m < kTrendMinutes; ++m) lines.Close(m, kNoDataRate, kNoDataRate);
                minute = next;
            }
        }
    }
}
