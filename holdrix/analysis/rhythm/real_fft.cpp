// The real FFT of the RR spectra: N reals transformed as N/2 complex values and split.
//   realFFT, FreeRealFft, RealFftKernel, WindowedSpectrum
#include <cmath>
#include <new>

#include "holdrix/analysis/rhythm/hrv_spectra.h"
#include "holdrix/base/message_box.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct COMPLEX {
    double re, im;
};

// W^m = e^(-2 pi i m / N) for 0 <= m < N/2, from the quarter-wave table.
COMPLEX Twiddle(const REAL_FFT& f, int m) {
    const int quarter = f.n / 4;
    if (m == 0) return {1.0, 0.0};
    if (m < quarter) return {f.twiddles[2 * (m - 1)], f.twiddles[2 * (m - 1) + 1]};
    if (m == quarter) return {0.0, -1.0};
    // e^(-i (pi/2 + a)) = -i e^(-i a)
    const int k = m - quarter;
    return {f.twiddles[2 * (k - 1) + 1], -f.twiddles[2 * (k - 1)]};
}

bool Take(std::vector<double>* v, std::size_t size, const char* message) {
    try {
        v->assign(size, 0.0);
        return true;
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, message, "ERROR", 0);
        return false;
    }
}

}  // namespace

int realFFT(REAL_FFT* f, int l) {
    FreeRealFft(f);
    if (l < 3 || l > 20) return 1;
    const int n = 1 << l;
    if (!Take(&f->work, static_cast<std::size_t>(n), "realFFT unable to alloc/1") ||
        !Take(&f->twiddles, static_cast<std::size_t>(2 * (n / 4 - 1)), "realFFT unable to alloc/2") ||
        !Take(&f->window, static_cast<std::size_t>(n), "realFFT unable to alloc/3") ||
        !Take(&f->data, static_cast<std::size_t>(n), "realFFT unable to alloc/3")) {
        FreeRealFft(f);
        return 1;
    }
    f->n = n;
    f->l = l;
    for (int k = 1; k < n / 4; ++k) {
        f->twiddles[2 * (k - 1)] = std::cos(2.0 * kPi * k / n);
        f->twiddles[2 * (k - 1) + 1] = -std::sin(2.0 * kPi * k / n);
    }
    for (int i = 0; i < n; ++i)
        f->window[i] = 0.42 - 0.5 * std::cos(2.0 * kPi * i / n) + 0.08 * std::cos(4.0 * kPi * i / n);
    return 0;
}

void FreeRealFft(REAL_FFT* f) {
    f->work = {};
    f->twiddles = {};
    f->window = {};
    f->data = {};
    f->n = f->l = 0;
}

void RealFftKernel(REAL_FFT* f, double* x) {
    const int n = f->n, half = n / 2;
    if (n < 8) return;
    // z_j = x_2j + i x_2j+1 into the work array in bit-reversed order.
    auto* z = reinterpret_cast<COMPLEX*>(f->work.data());
    for (int j = 0, r = 0; j < half; ++j) {
        z[r] = {x[2 * j], x[2 * j + 1]};
        int bit = half >> 1;
        for (; r & bit; bit >>= 1) r ^= bit;
        r |= bit;
    }
    // The N/2-point complex transform; its twiddles are the even powers of W.
    for (int span = 1; span < half; span <<= 1) {
        const int step = half / span;  // W_(2 span)^j = W^(j step)
        for (int start = 0; start < half; start += 2 * span)
            for (int j = 0; j < span; ++j) {
                const COMPLEX w = Twiddle(*f, j * step);
                COMPLEX& a = z[start + j];
                COMPLEX& b = z[start + j + span];
                const COMPLEX t = {b.re * w.re - b.im * w.im, b.re * w.im + b.im * w.re};
                b = {a.re - t.re, a.im - t.im};
                a = {a.re + t.re, a.im + t.im};
            }
    }
    // Split into the even and odd halves of the real series and join them.
    const double scale = 2.0 / n;
    x[0] = (z[0].re + z[0].im) * scale;
    x[1] = (z[0].re - z[0].im) * scale;
    for (int k = 1; k < half; ++k) {
        const COMPLEX a = z[k], b = z[half - k];
        const COMPLEX even = {(a.re + b.re) * 0.5, (a.im - b.im) * 0.5};
        const COMPLEX odd = {(a.im + b.im) * 0.5, -(a.re - b.re) * 0.5};
        const COMPLEX w = Twiddle(*f, k);
        x[2 * k] = (even.re + w.re * odd.re - w.im * odd.im) * scale;
        x[2 * k + 1] = (even.im + w.re * odd.im + w.im * odd.re) * scale;
    }
}

void WindowedSpectrum(REAL_FFT* f) {
    const int n = f->n;
    if (n < 8) return;
    double* x = f->data.data();
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += x[i];
    const double mean = sum * (1.0 / n);
    for (int i = 0; i < n; ++i) x[i] = (x[i] - mean) * f->window[i];
    RealFftKernel(f, x);
    for (int k = 1; k < n / 2; ++k) x[k] = std::sqrt(x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1]);
    x[0] = 0;
}
