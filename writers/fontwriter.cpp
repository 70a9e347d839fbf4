// What the writers of several types share.
#include "fontwriter.h"

qint64 cellRowsTextLength(const GlyphPlan &plan)
{
    qint64 length = 0;
    for (int advance : plan.advances) {
        if (advance > 0)
            length += qint64(plan.ySize) * (bytesPerLine(advance, plan.bpp) * 5 + 5 + advance);
    }
    return length;
}
