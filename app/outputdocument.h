// The output box's document: the generated file collected in pieces while it is written, then
// built into a document of its own that replaces the box's document only once it is complete.
#pragma once

#include "textsink.h"

#include <QString>
#include <QVector>

#include <functional>

class QPlainTextEdit;
class QTextDocument;

// Collects the file text in pieces of about a megabyte; each piece is let go of as soon as it has
// moved into the document.
class OutputPieces : public TextSink
{
public:
    void write(const QString &text) override;
    qint64 lengthLimit() const override;
    bool insert(qint64 position, const QString &text) override;

    qint64 length() const { return m_length; }
    qint64 utf8Size() const { return m_utf8Size; } // bytes of the file in UTF-8, as it is saved
    QVector<QString> &pieces() { return m_pieces; }

private:
    QVector<QString> m_pieces;
    qint64 m_length = 0;
    qint64 m_utf8Size = 0;
};

// The most characters of file text the output box takes: the window holds about two copies of
// it while a conversion ends (the box's document and the previous one). Larger files are refused
// before anything is drawn; the command line writes them.
constexpr qint64 OutputBoxLengthLimit = 160 * 1000 * 1000;

// Called with the characters moved so far and the whole length; returning false stops the build.
using OutputBuildProgress = std::function<bool(qint64 done, qint64 total)>;

// Builds a document for a plain-text box whose plain text is the pieces joined. A block of the
// document holds several lines, parted by line separators, so that it has few blocks and is
// built quickly; its plain text (and a copy from the box) turns those separators into line
// feeds. The pieces are emptied on the way, each let go of once it is in the document. progress
// is asked before each piece. Returns nullptr when progress stopped the build.
QTextDocument *buildOutputDocument(OutputPieces &pieces, const OutputBuildProgress &progress);

// Puts the built document into the box (which takes it over) and lets go of the box's previous
// document.
void showOutputDocument(QPlainTextEdit *box, QTextDocument *document);
