// "外部字体": its refusals. The type itself (its row, writer and flash size) is
// externalwriter.cpp; its flash image's layout and check, which the compressed external type
// shares, flashimage.h; the check of its read function readfunctioncheck.h.
#pragma once

#include "flashimage.h"

#include <QString>

struct ConversionRequest;
struct GlyphPlan;

// Why the external types cannot take a request: its read function or header line, or an image
// that could pass 1 GB; empty when they can.
QString externalRefusal(const ConversionRequest &request, const GlyphPlan &plan);
