// Speed of the drawing that the class pages and the full-disclosure page lean on: a
// window of 1,920 x 1,080 filled pixel by pixel (goal: well under 100 ms), and a trace of
// one-pixel line segments across it.
#include <benchmark/benchmark.h>

#include "platform/gdi/gdi.h"

using namespace plat;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void FillWindowPixelByPixel(benchmark::State& state) {
    HSURFACE surface = CreateImageSurface(kWidth, kHeight, RGB(255, 255, 255));
    HDC dc = CreateSurfaceDC(surface, 0, 0, RECT{0, 0, kWidth, kHeight});
    int round = 0;
    for (auto _ : state) {
        const COLORREF c = RGB(round & 0xFF, 40, 80);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) SetPixel(dc, x, y, c);
        }
        ++round;
        benchmark::DoNotOptimize(SurfacePixel(surface, kWidth - 1, kHeight - 1));
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(surface);
}
BENCHMARK(FillWindowPixelByPixel)->Unit(benchmark::kMillisecond);

void TraceOfLineSegments(benchmark::State& state) {
    HSURFACE surface = CreateImageSurface(kWidth, kHeight, RGB(255, 255, 255));
    HDC dc = CreateSurfaceDC(surface, 0, 0, RECT{0, 0, kWidth, kHeight});
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
    SelectObject(dc, pen);
    for (auto _ : state) {
        for (int row = 0; row < 3; ++row) {
            MoveToEx(dc, 0, 200 + row * 300, nullptr);
            for (int x = 1; x < kWidth; ++x) LineTo(dc, x, 200 + row * 300 + ((x * 37) % 120) - 60);
        }
    }
    state.SetItemsProcessed(state.iterations() * 3 * kWidth);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(surface);
}
BENCHMARK(TraceOfLineSegments)->Unit(benchmark::kMillisecond);

}  // namespace
