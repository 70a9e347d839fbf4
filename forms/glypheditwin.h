// "字模编辑...": the editor of one character's cell at the conversion's glyph height and bits per
// pixel, starting from the glyph the conversion draws (or the edit the glyph edits file holds),
// with undo and redo; "保存" writes the whole glyph edits file.
#pragma once

#include "glyphpass.h"
#include "samefile.h"

#include <QDialog>
#include <QMessageBox>
#include <QUndoStack>
#include <QVector>

#include <functional>
#include <memory>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

class GlyphEditWin : public QDialog
{
    Q_OBJECT

public:
    struct Setup
    {
        DrawnCell drawn; // the cell the conversion draws for the character
        // The edits file as last read (null or empty without one); an edit of the character in
        // it, made for the drawn cell's height and bpp, is where the editor starts.
        std::shared_ptr<const GlyphEdits> edits;
        QString editsPath;    // the edits file; empty: "保存" asks for one, proposing proposedPath
        QString proposedPath;
        QString fontName;     // named in the first comment of a new file
        QVector<NamedPath> inputs; // files "保存" must not write over (the settings file, fonts)
    };

    GlyphEditWin(QWidget *parent, const Setup &setup);
    ~GlyphEditWin() override;

    // The cell as it stands: its width, rows x width levels, and whether it is an edit (false
    // when it is the drawn glyph, as after "恢复原字形", and saving removes the character's edit).
    int cellWidth() const { return m_state.advance; }
    int rows() const { return m_drawn.rows; }
    int bpp() const { return m_drawn.bpp; }
    QByteArray levels() const { return m_state.levels; }
    bool isEdited() const { return m_state.edited; }
    int baseline() const { return m_drawn.baseline; }
    bool hasUnsavedChanges() const { return !m_undo.isClean(); }
    QUndoStack *undoStack() { return &m_undo; }
    QString editsPath() const { return m_editsPath; }

    // The level that a left click paints (1..top; the palette's choice at 2 and 4 bpp).
    int paintLevel() const { return m_level; }
    void setPaintLevel(int level);
    // The grid's point at the centre of the pixel (x, y), for a click.
    QPoint pixelCentre(int x, int y) const;
    int pixelSize() const { return m_zoom; }

    // Moves the whole glyph by a pixel; changes the width (columns added on the right are blank).
    void moveGlyph(int dx, int dy);
    void setCellWidth(int width);
    // "恢复原字形": back to the drawn glyph; the character's edit goes at the next save.
    void restoreDrawnGlyph();
    // "保存": writes the edits file whole; false (after saying why) when nothing was written.
    bool save();

    // Where "保存" gets the path of a new edits file (by default the save dialog), what it asks
    // when unsaved edits would be lost (by default a question box: Save, Discard or Cancel), and
    // where messages go (by default a message box).
    using SavePathProvider = std::function<QString(const QString &proposedPath)>;
    using CloseQuestion = std::function<QMessageBox::StandardButton()>;
    using MessageSink = std::function<void(const QString &title, const QString &text)>;
    void setSavePathProvider(SavePathProvider provider) { m_savePathProvider = std::move(provider); }
    void setCloseQuestion(CloseQuestion question) { m_closeQuestion = std::move(question); }
    void setMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

    // The cell's state, as the undo stack keeps it.
    struct State
    {
        int advance = 1;
        QByteArray levels;
        bool edited = false;
        bool operator==(const State &other) const
        {
            return advance == other.advance && levels == other.levels && edited == other.edited;
        }
        bool operator!=(const State &other) const { return !(*this == other); }
    };
    void applyState(const State &state);

signals:
    // The edits file was written: the edits it holds and its path.
    void saved(std::shared_ptr<const GlyphEdits> edits, const QString &path);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class GlyphGrid;
    void beginStroke(int level);
    void strokeTo(int x, int y);
    void endStroke();
    void push(const State &after, const QString &text, int mergeId = -1);
    void showState();
    bool unsavedChangesSettled(); // asks about unsaved edits; true when the dialog may close
    void message(const QString &text);
    QImage cellImage(const QByteArray &levels, int advance) const; // at 1x (and 2x)

    DrawnCell m_drawn;
    State m_drawnState; // the drawn glyph as a state (at least one column wide)
    State m_state;
    std::shared_ptr<const GlyphEdits> m_edits;
    QString m_editsPath;
    QString m_proposedPath;
    QString m_fontName;
    QVector<NamedPath> m_inputs;
    QUndoStack m_undo;
    int m_level = 1;
    int m_zoom = 16; // widget pixels per cell pixel
    State m_strokeBefore;
    bool m_stroking = false;
    int m_strokeLevel = 0;
    QPoint m_strokeLast;
    bool m_closing = false;

    SavePathProvider m_savePathProvider;
    CloseQuestion m_closeQuestion;
    MessageSink m_messageSink;

    QWidget *grid_glyph;
    QScrollArea *scroll_grid;
    QLabel *label_info;
    QLabel *label_marks;
    QLabel *label_level;
    QButtonGroup *group_levels;
    QSpinBox *spin_width;
    QLabel *label_width;
    QPushButton *btn_undo;
    QPushButton *btn_redo;
    QPushButton *btn_restore;
    QPushButton *btn_save;
    QPushButton *btn_close;
    QLabel *label_actual;
    QLabel *label_drawn;
};
