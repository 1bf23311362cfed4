// A fixed-size array of plain values that starts out all zero without writing the zeros: it comes from
// fresh pages the system has already cleared (platform/LargeBlock.h: large pages for large blocks).  The
// work buffers sized for the largest picture are mostly never touched, so a std::vector (which writes
// every byte and so faults every page in) costs start-up time and memory for nothing.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/LargeBlock.h"

namespace tsumugi {

template <class T>
class ZeroedBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

  public:
    ZeroedBuffer() = default;
    explicit ZeroedBuffer(size_t count) { Reset(count); }
    ZeroedBuffer(const ZeroedBuffer& other) { *this = other; }
    ZeroedBuffer(ZeroedBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    ZeroedBuffer& operator=(const ZeroedBuffer& other) {
        if (this != &other) {
            Reset(other.m_size);
            if (m_size) std::memcpy(m_data, other.m_data, m_size * sizeof(T));
        }
        return *this;
    }
    ZeroedBuffer& operator=(ZeroedBuffer&& other) noexcept {
        if (this != &other) {
            platform::FreeBlock(m_data, m_size * sizeof(T));
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    ~ZeroedBuffer() { platform::FreeBlock(m_data, m_size * sizeof(T)); }

    // Drops the contents and holds `count` zero values.
    void Reset(size_t count) {
        platform::FreeBlock(m_data, m_size * sizeof(T));
        m_data = nullptr;
        m_size = 0;
        if (count == 0) return;
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        m_data = static_cast<T*>(platform::AllocateZeroedBlock(count * sizeof(T)));
        if (!m_data) throw std::bad_alloc();
        m_size = count;
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

  private:
    T* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace tsumugi
