#include "engine/device/BigBuffer.h"

#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define SCRUB_HUGE_PAGES 1
#endif

namespace engine::bigbuffer {

#ifdef SCRUB_HUGE_PAGES
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a huge page would waste more than a quarter of itself.
constexpr std::size_t kHugeFrom = kHugePage / 4 * 3;

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
}  // namespace
#endif

bool TakesHugePages([[maybe_unused]] std::size_t bytes) {
#ifdef SCRUB_HUGE_PAGES
    return bytes >= kHugeFrom;
#else
    return false;
#endif
}

void* Allocate(std::size_t bytes) {
#ifdef SCRUB_HUGE_PAGES
    if (TakesHugePages(bytes)) {
        // Huge pages need 2 MB alignment: map a page more and cut off the ends.
        const std::size_t length = Rounded(bytes);
        void* mapped =
            ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        auto* start = static_cast<char*>(mapped);
        // Rounds the mapping up to a huge-page boundary: address arithmetic on purpose.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        auto* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) &
                                                ~(std::uintptr_t{kHugePage} - 1));
        if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
        char* end = start + length + kHugePage;
        if (end > aligned + length)
            ::munmap(aligned + length, static_cast<std::size_t>(end - (aligned + length)));
        // Only advice: without huge pages the block works page by page.
        ::madvise(aligned, length, MADV_HUGEPAGE);
        return aligned;
    }
#endif
    return ::operator new(bytes);
}

void Free(void* p, [[maybe_unused]] std::size_t bytes) {
    if (!p) return;
#ifdef SCRUB_HUGE_PAGES
    if (TakesHugePages(bytes)) {
        ::munmap(p, Rounded(bytes));
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace engine::bigbuffer
