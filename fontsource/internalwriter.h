// "内部字体": one array per glyph, a table of every glyph and a chain of one-code ranges.
#pragma once

#include "fontwriter.h"

class InternalWriter : public FontWriter
{
public:
    explicit InternalWriter(const ConversionRequest &request);

    qint64 estimatedLength(const GlyphPlan &plan) const override;
    void begin(const GlyphPlan &plan, TextSink &out) override;
    void glyph(const SampledGlyph &glyph, TextSink &out) override;
    void finish(int drawn, TextSink &out) override;

private:
    void flush(TextSink &out);

    const ConversionRequest &m_request;
    const GlyphPlan *m_plan = nullptr;
    QString m_pending;  // glyph arrays not yet handed to the sink
    QString m_charInfo; // the table, written after the arrays
    QString m_arrayName;
};
