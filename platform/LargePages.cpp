#include "LargePages.h"

#include <QtGlobal>

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace LargePages {

namespace {

size_t MappedBytes(size_t ABytes)
{
    return (ABytes + PageBytes - 1) / PageBytes * PageBytes;
}

} // namespace

#if defined(Q_OS_LINUX)

void* Allocate(size_t ABytes)
{
    if (ABytes < LargeBlockBytes)
        return ::operator new(ABytes);
    const size_t bytes = MappedBytes(ABytes);
    // Mapped with a large page's worth to spare, so that a boundary of the
    // large pages lies at the start; the spare ends are given back at once.
    void* mapped = ::mmap(nullptr, bytes + PageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + PageBytes - 1) / PageBytes * PageBytes;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const uintptr_t tail = start + bytes + PageBytes - (aligned + bytes); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    // Only advice: where the system keeps no large pages the block works on
    // small ones, so a refusal changes nothing the program relies on.
    (void)::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void Free(void* ABlock, size_t ABytes) noexcept
{
    if (!ABlock)
        return;
    if (ABytes < LargeBlockBytes) {
        ::operator delete(ABlock);
        return;
    }
    ::munmap(ABlock, MappedBytes(ABytes));
}

#else

void* Allocate(size_t ABytes)
{
    return ::operator new(ABytes);
}

void Free(void* ABlock, size_t) noexcept
{
    ::operator delete(ABlock);
}

#endif

} // namespace LargePages
