// The arrays of a compressed file, as C: the coded boxes, the entries and the block offsets
// (the internal type's, the external one keeps them in its image), the distinct boxes, the pages
// of codes and the coder's model. The writer (compressedwriter.cpp) puts them between the
// decoder's parts.
#pragma once

#include "compressedlayout.h"

#include <QString>

#include <functional>

class TextSink;
struct GlyphPlan;

namespace Compressed {

constexpr int FlushLength = 1 << 16; // characters gathered before a write

// Writes text to out and empties it once it holds FlushLength characters (never without out).
void flushIfLong(QString &text, TextSink *out);

// The boxes, the pages of codes and the model (both types), and with withEntries the entries,
// block offsets and coded boxes, appended to text (written out to out when long). Stops when
// keepGoing says so.
void appendTables(const Layout &layout, const QString &name, const GlyphPlan &plan,
    bool withEntries, QString &text, TextSink *out, const std::function<bool()> &keepGoing);

} // namespace Compressed
