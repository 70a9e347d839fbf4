/*
 * Collects a stream in pieces of up to 1 MiB.
 */
#include "streamread.h"

StreamRead readToEnd(QFile &file, QByteArray &bytes, qint64 maxSize)
{
    constexpr qint64 PieceSize = 1 << 20;
    bytes.clear();
    while (bytes.size() <= maxSize) {
        // Asking for one byte beyond maxSize tells a stream of exactly that length from a longer
        // one.
        const QByteArray piece = file.read(qMin(PieceSize, maxSize + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError)
            return StreamRead::Failed;
        if (piece.isEmpty())
            return StreamRead::Whole;
        bytes += piece;
    }
    bytes.clear();
    return StreamRead::TooLong;
}
