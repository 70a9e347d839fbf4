// A face of a font file read through a QFile, which opens any name, in a stream that FreeType
// closes with the face.
#include "fontfileface.h"

#include <QFile>

#include <cstring>
#include <memory>

namespace {

unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                         unsigned long count)
{
    auto *file = static_cast<QFile *>(stream->descriptor.pointer);
    if (!file->seek(qint64(offset)))
        return count == 0 ? 1 : 0; // a seek alone reports failure with a non-zero result
    if (count == 0)
        return 0;
    const qint64 got = file->read(reinterpret_cast<char *>(buffer), qint64(count));
    return got < 0 ? 0 : static_cast<unsigned long>(got);
}

void closeStream(FT_Stream stream)
{
    delete static_cast<QFile *>(stream->descriptor.pointer);
    delete stream;
}

} // namespace

FT_Error openFontFileFace(FT_Library library, const QString &file, long faceIndex, FT_Face *face)
{
    auto opened = std::make_unique<QFile>(file);
    if (!opened->open(QIODevice::ReadOnly))
        return FT_Err_Cannot_Open_Resource;
    auto *stream = new FT_StreamRec;
    std::memset(stream, 0, sizeof *stream);
    stream->size = static_cast<unsigned long>(opened->size());
    stream->descriptor.pointer = opened.release();
    stream->read = readStream;
    stream->close = closeStream;
    FT_Open_Args arguments {};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = stream;
    // FreeType calls close on the stream when the face goes, and when opening the face fails.
    return FT_Open_Face(library, &arguments, faceIndex, face);
}
