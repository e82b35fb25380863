#pragma once

#include <complex>
#include <memory>
#include <vector>

// A real-input discrete Fourier transform of one fixed size, through FFTW. Make one per size
// and use it as often as needed:
//   RealFft fft(RealFft::goodSize(n));
//   fft.forward(signal, spectrum);   // signal: size() values, spectrum: size() / 2 + 1 bins
//   fft.inverse(spectrum, signal);   // scaled by 1 / size(): inverse(forward(x)) == x
// Inputs shorter than size() are padded with zeros. Plans are made and destroyed under one
// process-wide lock (FFTW's planner is not re-entrant), so transforms may be made on any
// thread; one object is used by one thread at a time.
class RealFft
{
public:
    explicit RealFft(int size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int size() const { return m_size; }
    int bins() const { return m_size / 2 + 1; }

    void forward(const std::vector<double>& in, std::vector<std::complex<double>>& out);
    void forward(const float* in, int count, std::vector<std::complex<double>>& out);
    void inverse(const std::vector<std::complex<double>>& in, std::vector<double>& out);

    // The smallest size >= n whose only prime factors are 2, 3 and 5 (fast in FFTW).
    static int goodSize(int n);

private:
    // Transforms the real buffer as filled and copies the spectrum out.
    void runForward(std::vector<std::complex<double>>& out);

    struct Plans;
    int m_size;
    std::unique_ptr<Plans> m_plans;
};
