// The flash each output type takes for a whole conversion, worked out without writing a file:
// the glyph pass over every character, a slice at a time, into one font model from which each
// type works out its flash with the function its file's summary uses (FontTypeInfo::flashSize).
#pragma once

#include "conversion.h"
#include "fontmodel.h"
#include "fonttype.h"
#include "glyphpass.h"

#include <QString>

#include <memory>
#include <vector>

class FlashSizePass
{
public:
    static constexpr int PointerBytes = 4; // a 32-bit target

    FlashSizePass();
    ~FlashSizePass();

    // Plans the conversion of request; the font name plays no part. Returns Done when the pass
    // can run, else the status and, in message, why the request cannot be planned.
    ConversionResult::Status start(const ConversionRequest &request, QString &message);
    // Forgets the pass: nothing started.
    void clear();
    // Draws up to count more glyphs into the model; after the last, works out every type's flash.
    void step(int count);

    bool started() const { return bool(m_model); }
    bool complete() const;
    int characters() const { return m_plan.characters.size(); }
    int added() const;
    int planned() const;

    // Whether the flash of the type at index (in table order) is known: once the pass is
    // complete, or from its start for a type whose flash follows from the advances alone
    // (FontModel::Metrics).
    bool knows(size_t index) const;
    // That flash; only when knows(index).
    FlashSize size(size_t index) const;

private:
    GlyphPlan m_plan;
    std::unique_ptr<FontModel> m_model;
    std::vector<FlashSize> m_sizes; // of each type in table order, once the pass is complete
    int m_position = 0;
};
