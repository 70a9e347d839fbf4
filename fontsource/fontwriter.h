// One writer per output type, fed by the shared glyph pass.
#pragma once

#include "glyphpass.h"
#include "textsink.h"

#include <QByteArray>
#include <QString>

#include <memory>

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

    // The file is written in three steps: before the first glyph, once per glyph in table
    // order, and at the end with the number of glyphs drawn (fewer than planned after a
    // cancel: the file then covers exactly those).
    virtual void begin(const GlyphPlan &plan, TextSink &out) = 0;
    virtual void glyph(const SampledGlyph &glyph, TextSink &out) = 0;
    virtual void finish(int drawn, TextSink &out) = 0;

    // Binary data that goes with the source (the flash image of the external type).
    virtual QByteArray binary() const { return QByteArray(); }
};

// The writer for the request's output type.
std::unique_ptr<FontWriter> makeFontWriter(const ConversionRequest &request);
