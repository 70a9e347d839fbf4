// What each output type implements to write its file: a writer fed by the shared glyph pass and
// the font model built from it.
#pragma once

#include "conversion.h"
#include "fontmodel.h"
#include "glyphpass.h"
#include "textsink.h"

#include <QByteArray>
#include <QString>

#include <functional>

class FontWriter
{
public:
    virtual ~FontWriter() = default;

    // Why this type cannot hold the plan (a value too large for its fields, a text it cannot
    // take), checked before anything is drawn; empty when it can.
    virtual QString refusal(const GlyphPlan &plan) const
    {
        Q_UNUSED(plan);
        return QString();
    }
    // About how many characters the file text will have.
    virtual qint64 estimatedLength(const GlyphPlan &plan) const = 0;
    // What the font model keeps of each glyph for finish() (FontModel::Content): by default its
    // code and advance only.
    virtual int modelContent() const { return FontModel::Metrics; }

    // The file is written in three steps: before the first glyph, once per glyph in table order
    // as the pass draws it (for a type that writes each glyph as it comes), and at the end with
    // the font model of the glyphs drawn (fewer than planned after a cancel: the file then
    // covers exactly those). finish() may release the model's bitmaps it has used.
    virtual void begin(const GlyphPlan &plan, TextSink &out)
    {
        Q_UNUSED(plan);
        Q_UNUSED(out);
    }
    virtual void glyph(const SampledGlyph &glyph, TextSink &out)
    {
        Q_UNUSED(glyph);
        Q_UNUSED(out);
    }
    virtual void finish(FontModel &model, TextSink &out) = 0;

    // Binary data that goes with the source (the flash image of a type that writes one).
    virtual QByteArray binary() const { return QByteArray(); }

    // Asked by finish() about once a glyph in each of its loops, and between its steps; once it
    // returns false, finish() returns as soon as it next asks, leaving the file unfinished (and
    // no image). Without one, finish() runs to the end.
    using KeepGoing = std::function<bool()>;
    void setKeepGoing(KeepGoing keepGoing) { m_keepGoing = std::move(keepGoing); }
    // True once the question was answered no: what was written is not a whole file.
    bool stopped() const { return m_stopped; }

protected:
    bool keepGoing() const
    {
        if (!m_stopped && m_keepGoing && !m_keepGoing())
            m_stopped = true;
        return !m_stopped;
    }

private:
    KeepGoing m_keepGoing;
    mutable bool m_stopped = false;
};

// About how many characters the rows text of every glyph array takes when each glyph keeps its
// whole cell: bytes, the preview and the line's end for every row.
qint64 cellRowsTextLength(const GlyphPlan &plan);
