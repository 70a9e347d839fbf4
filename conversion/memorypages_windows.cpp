// Pages on Windows: VirtualAlloc and VirtualFree. Large pages need a privilege that a user
// rarely holds, so there is no huge-page advice.
#include "memorypages.h"

#include <new>

#include <windows.h>

unsigned char *allocatePages(std::size_t size)
{
    void *pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages)
        throw std::bad_alloc();
    return static_cast<unsigned char *>(pages);
}

void releasePages(unsigned char *pages, std::size_t)
{
    VirtualFree(pages, 0, MEM_RELEASE);
}

void adviseHugePages(void *, std::size_t)
{
}
