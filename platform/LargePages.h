#pragma once

// Memory for large arrays that are filled at once (the calendar's entries):
// a block of LargeBlockBytes or more is taken straight from the system on
// boundaries of the system's large pages, and the system is asked to back it
// with large pages where it can. Filling such a block then takes one fresh
// page for every 2 MiB instead of one for every 4 KiB, which is most of the
// cost of filling fresh memory on a virtual machine. A smaller block comes
// from the heap as usual.

#include <cstddef>
#include <new>

namespace LargePages {

// The size of a large page, and the smallest block placed on large pages.
constexpr size_t PageBytes = size_t(2) << 20;
constexpr size_t LargeBlockBytes = size_t(1) << 20;

// A block of ABytes (raises std::bad_alloc when there is no memory).
void* Allocate(size_t ABytes);
// Gives back a block that Allocate made with the same ABytes.
void Free(void* ABlock, size_t ABytes) noexcept;

} // namespace LargePages

// An allocator for standard containers that places their large blocks on
// large pages (LargePages::Allocate).
template <class T> class TLargePageAllocator {
public:
    using value_type = T;

    TLargePageAllocator() noexcept = default;
    template <class U> TLargePageAllocator(const TLargePageAllocator<U>&) noexcept {}

    T* allocate(size_t ACount)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (ACount > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(LargePages::Allocate(ACount * sizeof(T)));
    }
    void deallocate(T* ABlock, size_t ACount) noexcept { LargePages::Free(ABlock, ACount * sizeof(T)); }

    template <class U> bool operator==(const TLargePageAllocator<U>&) const noexcept { return true; }
};
