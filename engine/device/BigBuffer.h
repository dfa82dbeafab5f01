// Memory for big pictures (a full-screen picture, the offscreen surface).
// Fresh memory comes from the kernel a 4 KB page at a time, one fault per
// page on first touch, which on a virtual machine costs about 4 us: 2 ms for
// one 540 x 960 picture. Blocks of 1.5 MB and more are taken as whole 2 MB
// huge pages where the system offers them (one fault each) and go back to
// the system when freed; smaller blocks come from the ordinary heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

namespace bigbuffer {
// Memory for `bytes`; throws std::bad_alloc. Free takes the same size back.
void* Allocate(std::size_t bytes);
void Free(void* p, std::size_t bytes);
// Whether blocks of this size are taken as huge pages.
bool TakesHugePages(std::size_t bytes);
}  // namespace bigbuffer

template <class T>
struct BigBufferAllocator {
    using value_type = T;
    BigBufferAllocator() = default;
    template <class U>
    BigBufferAllocator(const BigBufferAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(bigbuffer::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { bigbuffer::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BigBufferAllocator<U>&) const {
        return true;
    }
};

// Pixel rows as Pixels and Texture keep them.
using PixelBytes = std::vector<uint8_t, BigBufferAllocator<uint8_t>>;

}  // namespace engine
