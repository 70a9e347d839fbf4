// The parts of the preview window that are widgets of their own: the sample box, a row of the
// comparison strip and the picture in its scroll area.
#pragma once

#include "previewpicture.h"
#include "previewwin.h"

#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace PreviewWidgets {

// The first length characters of text, without the first half of a surrogate pair at the end.
inline QString cutTo(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(qMax(0, length));
}

// The sample box: it holds at most PreviewWin::MaxSampleLength characters. A paste or a drop
// goes in only as far as there is room, and whatever else lengthens the text past the limit
// loses the characters that went in last (those before the cursor).
class SampleEdit : public QPlainTextEdit
{
public:
    explicit SampleEdit(QWidget *parent)
        : QPlainTextEdit(parent)
    {
        connect(this, &QPlainTextEdit::textChanged, this, &SampleEdit::keepToLimit);
    }

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        const int selected = textCursor().selectionEnd() - textCursor().selectionStart();
        const int room = PreviewWin::MaxSampleLength - length() + selected;
        textCursor().insertText(cutTo(source->text(), qMax(0, room)));
        ensureCursorVisible();
    }

private:
    int length() const { return document()->characterCount() - 1; }

    void keepToLimit()
    {
        const int excess = length() - PreviewWin::MaxSampleLength;
        if (excess <= 0)
            return;
        QTextCursor cursor = textCursor();
        const int end = cursor.position() >= excess ? cursor.position() : length();
        int start = end - excess;
        if (start > 0 && document()->characterAt(start - 1).isHighSurrogate())
            --start; // not half of a pair
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
};

// A row of the comparison strip: its name above its picture; a click chooses it.
class ComparisonRowWidget : public QWidget
{
public:
    ComparisonRowWidget(const ComparisonRow &row, std::function<void()> chosen, QWidget *parent)
        : QWidget(parent)
        , m_chosen(std::move(chosen))
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(tr("点击选用此抗锯齿方式和位深"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(2);
        auto *name = new QLabel(row.name + (row.current ? tr("（当前）") : QString()), this);
        QFont font = name->font();
        font.setBold(row.current);
        name->setFont(font);
        auto *picture = new QLabel(this);
        picture->setPixmap(QPixmap::fromImage(row.picture));
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(name);
        layout->addWidget(picture);
        if (row.current)
            setStyleSheet(QStringLiteral("ComparisonRowWidget, QWidget { background: #fff3d6; }"));
        setAutoFillBackground(row.current);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_chosen();
    }

private:
    std::function<void()> m_chosen;
};

// The picture in its scroll area: as large as the whole picture, it draws only the part a paint
// asks for, so a long sample at a large zoom costs what is in view and never passes the lengths
// a painter takes.
class PictureLabel : public QLabel
{
public:
    using DrawPart = std::function<QImage(const QRect &area)>;
    using DoubleClick = std::function<void(const QPoint &at)>;

    PictureLabel(DrawPart drawPart, DoubleClick doubleClick)
        : m_drawPart(std::move(drawPart))
        , m_doubleClick(std::move(doubleClick))
    {
    }

    void setPictureSize(const QSize &size)
    {
        m_size = size;
        resize(size);
        update();
    }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QRect area = event->rect() & QRect(QPoint(0, 0), m_size);
        if (area.isEmpty())
            return;
        const QImage part = m_drawPart(area);
        if (part.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(area.topLeft(), part);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_doubleClick(event->pos());
            event->accept();
            return;
        }
        QLabel::mouseDoubleClickEvent(event);
    }

private:
    DrawPart m_drawPart;
    DoubleClick m_doubleClick;
    QSize m_size;
};

} // namespace PreviewWidgets
