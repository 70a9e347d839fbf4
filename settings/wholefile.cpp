// Whole-or-nothing file writes through QSaveFile.
#include "wholefile.h"

#include <QSaveFile>

WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, QString *errorString)
{
    QSaveFile file(path);
    const auto fail = [&](WholeFileWrite failure) {
        if (errorString)
            *errorString = file.errorString();
        file.cancelWriting();
        return failure;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(WholeFileWrite::OpenFailed);
    // commit() does not notice a short write in its final flush (a full disk, a size limit) and
    // would put the truncated file in place, so the bytes are flushed and checked first.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return fail(WholeFileWrite::WriteFailed);
    return WholeFileWrite::Written;
}
