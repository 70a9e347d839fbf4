// Pages on POSIX systems: mmap(2), and madvise(2)'s MADV_HUGEPAGE where Linux offers it.
#include "memorypages.h"

#include <QtGlobal>

#include <new>

#include <sys/mman.h>

unsigned char *allocatePages(std::size_t size)
{
    // The mapping starts out zeroed by the system, so nothing clears it here.
    void *pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null, so a test for null would miss it.
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<unsigned char *>(pages);
}

void releasePages(unsigned char *pages, std::size_t size)
{
    munmap(pages, size);
}

void adviseHugePages(void *begin, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr HugePage = 2 * 1024 * 1024;
    // The start is rounded up and the end down, so only whole 2 MiB pages are advised: from 3 MiB
    // to 7 MiB that leaves 4 MiB to 6 MiB.
    const quintptr first = (quintptr(begin) + HugePage - 1) & ~(HugePage - 1);
    const quintptr end = (quintptr(begin) + size) & ~(HugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(size);
#endif
}
