// The memory of a recorded page: CALLS drawing calls (default 1,200,000) of the mix a report
// page makes (ECG traces as line segments, pens and brushes chosen again and again, filled
// boxes, captions), recorded into a metafile and played back onto a page-sized image.
// Prints the calls, the record and play times, the peak memory of the process once the page
// is recorded and at the end (the page image of the playback, 2480 x 3508, adds 35 MB).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/gdi/gdi.h"
#include "tools/tool_options.h"

using namespace plat;

const ToolUsage kUsage = {"usage: hx-bench-metafile [CALLS]",
                          "Times a report page's drawing calls recorded into a metafile and played back, and its memory."};

static int BenchMain(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 1200000;
    if (calls <= 0) {
        return UsageError(kUsage);
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    HDC meta = CreateMetaFile(nullptr);
    HPEN pens[2] = {CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreatePen(PS_SOLID, 1, RGB(200, 0, 0))};
    HBRUSH brush = CreateSolidBrush(RGB(230, 230, 230));
    long made = 0;
    char caption[64];
    for (long row = 0; made < calls; ++row) {
        SelectObject(meta, pens[row % 2]);
        ++made;
        MoveToEx(meta, 0, 100 + static_cast<int>(row % 40) * 50, nullptr);
        ++made;
        for (int x = 1; x <= 250 && made < calls; ++x, ++made)
            LineTo(meta, x * 8, 100 + static_cast<int>(row % 40) * 50 + ((x * 37) % 40) - 20);
        if (made < calls) {
            RECT box{10, 10, 400, 40};
            FillRect(meta, &box, brush);
            ++made;
        }
        if (made < calls) {
            const int n = std::snprintf(caption, sizeof caption, "Strip %ld  12:%02ld:%02ld  HR 72", row, row % 60,
                                        (row * 7) % 60);
            TextOut(meta, 20, 20 + static_cast<int>(row % 40) * 50, caption, n);
            ++made;
        }
    }
    HMETAFILE page = CloseMetaFile(meta);
    const auto recorded = Clock::now();
    rusage afterRecording{};
    getrusage(RUSAGE_SELF, &afterRecording);
    HSURFACE surface = CreateImageSurface(2480, 3508, RGB(255, 255, 255));
    HDC target = CreateSurfaceDC(surface, 0, 0, RECT{0, 0, 2480, 3508});
    PlayMetaFile(target, page);
    const auto played = Clock::now();
    ReleaseSurfaceDC(target);
    DestroyImageSurface(surface);
    DeleteMetaFile(page);
    DeleteObject(pens[0]);
    DeleteObject(pens[1]);
    DeleteObject(brush);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    std::printf("calls=%ld record_ms=%lld play_ms=%lld peak_recorded_mb=%.1f peak_mb=%.1f\n", made,
                static_cast<long long>(ms(recorded - start)), static_cast<long long>(ms(played - recorded)),
                afterRecording.ru_maxrss / 1024.0, usage.ru_maxrss / 1024.0);
    return 0;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, BenchMain); }
