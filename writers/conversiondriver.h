// Turns a conversion request into the complete C source text of one bitmap font: the glyph pass,
// the font model and the writer of the request's type, in order.
#pragma once

#include "conversion.h"
#include "glyphpass.h"

#include <QString>

class TextSink;

// Collects the characters, checks the request (refusedRequest) and measures them. Returns Done
// with the plan filled, or the status (and message) of a request that cannot be drawn.
ConversionResult::Status planGlyphs(const ConversionRequest &request, GlyphPlan &plan,
                                    QString &message);

// Runs a conversion: measures the characters, draws and samples each, and writes the file of
// the request's type into result.text.
ConversionResult writeFontSource(
    const ConversionRequest &request, const ConversionProgress &progress = {});
// The same, with the file text going to out as it is produced; result.text stays empty.
ConversionResult writeFontSource(
    const ConversionRequest &request, TextSink &out, const ConversionProgress &progress = {});
