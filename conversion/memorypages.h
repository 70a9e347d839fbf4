// Memory straight from the system, for the font model's chunks and the file text: pages of their
// own that go back at once when released, and the advice to back a large block with huge pages
// (Linux only). memorypages_posix.cpp and memorypages_windows.cpp.
#pragma once

#include <cstddef>

// Pages for size bytes, zeroed; throws std::bad_alloc when there are none.
unsigned char *allocatePages(std::size_t size);
void releasePages(unsigned char *pages, std::size_t size);

// Asks the system to back the whole huge pages inside [begin, begin + size) with huge pages,
// where it has them; a hint, without a result.
void adviseHugePages(void *begin, std::size_t size);
