/*
 * Wraps FFTW for real-input transforms of one size. The constructor allocates a real buffer and a
 * half spectrum and plans both directions over them; each transform copies data in, runs a plan
 * and copies the result out. The buffers and plans live in Plans behind a pointer, so the header
 * needs no FFTW types, and one static lock covers plan creation and destruction.
 */
#include "measure/realfft.h"

#include <fftw3.h>

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace {

// FFTW's planner keeps global state: every plan is made and destroyed under this lock.
QMutex& plannerLock()
{
    // A function-local static, created on first use, so the lock exists before the first plan is
    // made.
    static QMutex lock;
    return lock;
}

} // namespace

struct RealFft::Plans {
    double* real = nullptr;
    fftw_complex* spectrum = nullptr;
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
};

RealFft::RealFft(int size)
    : m_size(std::max(size, 2))
    , m_plans(std::make_unique<Plans>())
{
    QMutexLocker locker(&plannerLock());
    m_plans->real = fftw_alloc_real(size_t(m_size));
    m_plans->spectrum = fftw_alloc_complex(size_t(bins()));
    // Estimated plans: measuring would cost more than the few transforms a measurement makes.
    m_plans->forward = fftw_plan_dft_r2c_1d(m_size, m_plans->real, m_plans->spectrum, FFTW_ESTIMATE);
    m_plans->inverse = fftw_plan_dft_c2r_1d(m_size, m_plans->spectrum, m_plans->real, FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    QMutexLocker locker(&plannerLock());
    fftw_destroy_plan(m_plans->forward);
    fftw_destroy_plan(m_plans->inverse);
    fftw_free(m_plans->real);
    fftw_free(m_plans->spectrum);
}

void RealFft::forward(const std::vector<double>& in, std::vector<std::complex<double>>& out)
{
    const size_t n = std::min(in.size(), size_t(m_size));
    std::copy(in.begin(), in.begin() + std::ptrdiff_t(n), m_plans->real);
    // The buffer still holds the previous input or inverse output, so the tail is zeroed on every
    // call.
    std::fill(m_plans->real + n, m_plans->real + m_size, 0.0);
    runForward(out);
}

void RealFft::forward(const float* in, int count, std::vector<std::complex<double>>& out)
{
    // A negative count is treated as zero, which gives an all-zero input.
    const int n = std::clamp(count, 0, m_size);
    std::copy(in, in + n, m_plans->real);
    std::fill(m_plans->real + n, m_plans->real + m_size, 0.0);
    runForward(out);
}

void RealFft::runForward(std::vector<std::complex<double>>& out)
{
    fftw_execute(m_plans->forward);
    out.resize(size_t(bins()));
    // std::complex<double> and fftw_complex share their layout (two doubles, real first).
    std::memcpy(static_cast<void*>(out.data()), m_plans->spectrum, sizeof(fftw_complex) * size_t(bins()));
}

void RealFft::inverse(const std::vector<std::complex<double>>& in, std::vector<double>& out)
{
    // Bins beyond those given are zeroed, and any extra given bins are ignored.
    const size_t n = std::min(in.size(), size_t(bins()));
    std::memcpy(m_plans->spectrum, in.data(), sizeof(fftw_complex) * n);
    std::fill(reinterpret_cast<double*>(m_plans->spectrum + n), reinterpret_cast<double*>(m_plans->spectrum + bins()), 0.0);
    // The complex-to-real plan overwrites its input: the spectrum buffer is ours alone.
    fftw_execute(m_plans->inverse);
    out.resize(size_t(m_size));
    // FFTW's inverse is unnormalised, so dividing by the size makes inverse(forward(x)) return x.
    const double scale = 1.0 / m_size;
    for (int i = 0; i < m_size; ++i)
        out[size_t(i)] = m_plans->real[i] * scale;
}

int RealFft::goodSize(int n)
{
    // Example: 7 has the factor 7, so goodSize(7) is 8; goodSize(11) is 12, which is 2 * 2 * 3.
    for (int m = std::max(n, 2);; ++m) {
        int r = m;
        for (int p : {2, 3, 5})
            while (r % p == 0)
                r /= p;
        if (r == 1)
            return m;
    }
}
