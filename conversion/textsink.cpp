// The writers' text sinks.
#include "textsink.h"

#include "memorypages.h"

namespace {

constexpr qint64 ReserveLimit = 1 << 28; // characters reserved ahead at most
// A QString holds at most about 2^30 characters; a longer text is refused before drawing
// instead of failing half way.
constexpr qint64 MaxStringLength = 1000 * 1000 * 1000;

// The file text of a large font runs to tens of megabytes, written front to back; huge pages
// spare most of the page faults of touching it the first time.
void adviseHugePagesFor(QString &text)
{
    adviseHugePages(text.data(), size_t(text.capacity()) * sizeof(QChar));
}

} // namespace

qint64 StringSink::lengthLimit() const
{
    return MaxStringLength;
}

void StringSink::expect(qint64 length)
{
    m_text.reserve(int(qMin(m_text.size() + length, ReserveLimit)));
    adviseHugePagesFor(m_text);
}

bool StringSink::insert(qint64 position, const QString &text)
{
    if (position < 0 || position > m_text.size())
        return false;
    m_text.insert(int(position), text);
    return true;
}
