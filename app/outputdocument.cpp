// Building the output box's document from the file text.
#include "outputdocument.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int PieceLength = 1 << 20; // characters a piece collects before the next begins
constexpr int PieceSlack = 1 << 17;  // room for the write that fills a piece
constexpr int LinesPerBlock = 32;    // lines a block of the document holds

const QChar LineFeed = QLatin1Char('\n');
const QChar LineSeparator = QChar(QChar::LineSeparator);
const QChar ParagraphSeparator = QChar(QChar::ParagraphSeparator);

// Bytes of the text in UTF-8: a surrogate half counts two, so a pair counts four.
qint64 utf8Length(const QString &text)
{
    qint64 bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return bytes;
}

} // namespace

void OutputPieces::write(const QString &text)
{
    m_length += text.size();
    m_utf8Size += utf8Length(text);
    if (text.size() >= PieceLength) { // a long text is a piece of its own, shared, not copied
        m_pieces.append(text);
        return;
    }
    if (m_pieces.isEmpty() || m_pieces.last().size() >= PieceLength) {
        m_pieces.append(QString());
        m_pieces.last().reserve(PieceLength + PieceSlack);
    }
    m_pieces.last() += text;
}

qint64 OutputPieces::lengthLimit() const
{
    return OutputBoxLengthLimit;
}

bool OutputPieces::insert(qint64 position, const QString &text)
{
    if (position < 0 || position > m_length)
        return false;
    for (QString &piece : m_pieces) {
        if (position <= piece.size()) {
            piece.insert(int(position), text);
            m_length += text.size();
            m_utf8Size += utf8Length(text);
            return true;
        }
        position -= piece.size();
    }
    return false;
}

QTextDocument *buildOutputDocument(OutputPieces &pieces, const OutputBuildProgress &progress)
{
    // No layout while building: a layout would lay out every block as it is inserted. The box's
    // layout comes with showOutputDocument() and lays out only the blocks it shows.
    auto *document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);

    // Each piece goes in whole, its line feeds turned into line separators and, every
    // LinesPerBlock lines, a paragraph separator, where the cursor begins a new block.
    const qint64 total = pieces.length();
    qint64 done = 0;
    int lines = 0;
    for (QString &piece : pieces.pieces()) {
        if (progress && !progress(done, total)) {
            delete document;
            return nullptr;
        }
        QChar *data = piece.data();
        const int size = piece.size();
        for (int i = 0; i < size; ++i) {
            if (data[i] != LineFeed)
                continue;
            if (++lines < LinesPerBlock) {
                data[i] = LineSeparator;
            } else {
                data[i] = ParagraphSeparator;
                lines = 0;
            }
        }
        cursor.insertText(piece);
        done += size;
        piece = QString();
    }
    pieces.pieces().clear();
    return document;
}

namespace {

// The box counts a block as one line until it has laid it out, and counts every block so again
// whenever it lays out the whole document anew (when its width changes): told how many lines each
// block holds, its scroll bar spans the whole text from the start. Every block of a built
// document holds LinesPerBlock lines but the last.
bool lineCountsLost(const QTextDocument *document)
{
    const QTextBlock first = document->firstBlock();
    return first.lineCount() == 1 && first != document->lastBlock()
        && first.text().contains(LineSeparator);
}

void restoreLineCounts(QTextDocument *document)
{
    const QTextBlock last = document->lastBlock();
    for (QTextBlock block = document->firstBlock(); block != last; block = block.next())
        block.setLineCount(LinesPerBlock);
    QTextBlock(last).setLineCount(last.text().count(LineSeparator) + 1);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
}

} // namespace

void showOutputDocument(QPlainTextEdit *box, QTextDocument *document)
{
    // The box's first document belongs to the box itself, which deletes it on the switch.
    QTextDocument *previous = box->document();
    const bool previousOurs = previous->parent() == box;
    document->setDefaultFont(box->font());
    document->setParent(box);
    auto *layout = new QPlainTextDocumentLayout(document);
    document->setDocumentLayout(layout);
    // A new layout of the whole document ends in update(), before anything is painted; its first
    // block then counts one line even when it holds more.
    QObject::connect(layout, &QAbstractTextDocumentLayout::update, document, [document] {
        if (lineCountsLost(document))
            restoreLineCounts(document);
    });
    box->setDocument(document);
    if (previousOurs)
        delete previous;
    if (lineCountsLost(document))
        restoreLineCounts(document);
}
