// The writers' text sinks.
#include "textsink.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr qint64 ReserveLimit = 1 << 28; // characters reserved ahead at most
// A QString holds at most about 2^30 characters; a longer text is refused before drawing
// instead of failing half way.
constexpr qint64 MaxStringLength = 1000 * 1000 * 1000;

// The file text of a large font runs to tens of megabytes, written front to back; on Linux, huge
// pages spare most of the page faults of touching it the first time.
void adviseHugePages(QString &text)
{
#ifdef Q_OS_LINUX
    constexpr quintptr HugePage = 2 * 1024 * 1024;
    const quintptr begin = (quintptr(text.data()) + HugePage - 1) & ~(HugePage - 1);
    const quintptr end = (quintptr(text.data() + text.capacity())) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(text);
#endif
}

} // namespace

qint64 StringSink::lengthLimit() const
{
    return MaxStringLength;
}

void StringSink::expect(qint64 length)
{
    m_text.reserve(int(qMin(m_text.size() + length, ReserveLimit)));
    adviseHugePages(m_text);
}

bool StringSink::insert(qint64 position, const QString &text)
{
    if (position < 0 || position > m_text.size())
        return false;
    m_text.insert(int(position), text);
    return true;
}
