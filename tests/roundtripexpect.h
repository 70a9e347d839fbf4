// What the round-trip driver prints for a character the font draws, computed on the desktop side.
#pragma once

#include "glyphrenderer.h"
#include "glyphsampler.h"

#include <QByteArray>
#include <QChar>
#include <QFontMetrics>
#include <QString>

// The code, the advance, the glyph height and the levels that the sampler computed, row after
// row, as hexadecimal digits.
inline QByteArray expectedLine(QChar ch, GlyphRenderer &renderer, const QFontMetrics &metrics,
    const SampleParams &params, int ySize)
{
    const int advance = metrics.horizontalAdvance(QString(ch));
    const int height = advance > 0 ? metrics.height() : 0;
    renderer.render(QString(ch), advance, height);
    QByteArray levels;
    sampleGlyph(renderer.image(), advance, height, params, &levels);
    for (char &level : levels)
        level = "0123456789abcdef"[int(level)];
    return QByteArray::number(ch.unicode(), 16).rightJustified(4, '0') + ' '
        + QByteArray::number(advance) + ' ' + QByteArray::number(ySize) + ' ' + levels;
}
