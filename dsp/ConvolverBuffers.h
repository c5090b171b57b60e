#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace kestrin
{
/** A zero-filled array owned by a convolver. Resizing keeps the allocation when the size does
    not change, and always leaves every value at zero. */
template <typename T>
class Buffer
{
public:
    Buffer() = default;
    explicit Buffer (size_t n) { resize (n); }
    virtual ~Buffer() = default;

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    void resize (size_t n)
    {
        if (n != size)
        {
            data.reset (n > 0 ? new T[n] : nullptr);
            size = n;
        }
        clear();
    }

    void clear() noexcept { std::fill (data.get(), data.get() + size, T (0)); }

    /** Exchanges the arrays and sizes of two buffers without copying. */
    void swapWith (Buffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (size, other.size);
    }

    T* get() noexcept { return data.get(); }
    const T* get() const noexcept { return data.get(); }
    size_t getSize() const noexcept { return size; }
    bool hasData() const noexcept { return size > 0; }

    T& operator[] (size_t i) noexcept { return data[i]; }
    const T& operator[] (size_t i) const noexcept { return data[i]; }

private:
    std::unique_ptr<T[]> data;
    size_t size = 0;
};

/** One spectrum of N/2 + 1 bins with its real and imaginary parts in separate arrays. */
struct SplitSpectrum
{
    explicit SplitSpectrum (size_t bins = 0) : size (bins), re (bins), im (bins) {}

    void resize (size_t bins)
    {
        size = bins;
        re.resize (bins);
        im.resize (bins);
    }

    void clear() noexcept
    {
        re.clear();
        im.clear();
    }

    size_t size = 0;
    Buffer<float> re;
    Buffer<float> im;
};
} // namespace kestrin
