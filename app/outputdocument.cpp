// Building the output box's document from the file text.
#include "outputdocument.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int PieceLength = 1 << 20; // characters a piece collects before the next begins
constexpr int LinesPerBlock = 32;    // lines a block of the document holds
constexpr int BlocksPerProgress = 64; // blocks built between two progress calls

const QChar LineFeed = QLatin1Char('\n');
const QChar LineSeparator = QChar(QChar::LineSeparator);

} // namespace

void OutputPieces::write(const QString &text)
{
    if (m_pieces.isEmpty() || m_pieces.last().size() >= PieceLength) {
        m_pieces.append(QString());
        m_pieces.last().reserve(PieceLength + qMin(text.size(), PieceLength));
    }
    m_pieces.last() += text;
    m_length += text.size();
}

qint64 OutputPieces::lengthLimit() const
{
    return OutputBoxLengthLimit;
}

QTextDocument *buildOutputDocument(OutputPieces &pieces, const OutputBuildProgress &progress)
{
    auto *document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    QTextCursor cursor(document);
    bool firstBlock = true;
    const auto addBlock = [&](const QString &text) {
        if (!firstBlock)
            cursor.insertBlock();
        firstBlock = false;
        cursor.insertText(text);
    };

    const qint64 total = pieces.length();
    qint64 done = 0;
    int blocks = 0;
    int lines = 0;
    QString carry; // the lines of a block that began in an earlier piece
    for (QString &piece : pieces.pieces()) {
        QChar *data = piece.data();
        const int size = piece.size();
        int start = 0;
        for (int i = 0; i < size; ++i) {
            if (data[i] != LineFeed)
                continue;
            if (++lines < LinesPerBlock) {
                data[i] = LineSeparator;
                continue;
            }
            // The block ends here; its line feed becomes the break between two blocks.
            lines = 0;
            carry.append(data + start, i - start);
            addBlock(carry);
            carry.clear();
            start = i + 1;
            if (++blocks % BlocksPerProgress == 0 && progress
                && !progress(done + start, total)) {
                delete document;
                return nullptr;
            }
        }
        carry.append(data + start, size - start);
        done += size;
        piece = QString();
    }
    pieces.pieces().clear();
    addBlock(carry);
    return document;
}

void showOutputDocument(QPlainTextEdit *box, QTextDocument *document)
{
    // The box's first document belongs to the box itself, which deletes it on the switch.
    QTextDocument *previous = box->document();
    const bool previousOurs = previous->parent() == box;
    document->setDefaultFont(box->font());
    document->setParent(box);
    box->setDocument(document);
    if (previousOurs)
        delete previous;

    // The box counts a block as one line until it has laid it out; told how many lines each
    // block holds, its scroll bar spans the whole text from the start.
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        block.setLineCount(block.text().count(LineSeparator) + 1);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
}
