// The preview window: a sample text drawn as the generated font will draw it, with the
// comparison of coverage modes and bit depths and the flash each output type takes.
#pragma once

#include "conversiondriver.h"
#include "flashsizepass.h"
#include "fonttype.h"
#include "previewpicture.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

class PreviewWin : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWin(QWidget *parent);
    ~PreviewWin() override;

    // The conversion the main window's controls describe, and its coverage mode (0..3). The
    // picture follows at the next turn of the event loop.
    void setRequest(const ConversionRequest &request, int coverageMode);

    QString sampleText() const;
    void setSampleText(const QString &text);
    int zoom() const;
    void setZoom(int zoom);
    int colors() const; // 0: white ink on black, 1: black ink on white
    void setColors(int colors);

    // What the window shows now, after any pending update has run.
    QImage picture();
    const PreviewGlyphs &glyphs();
    QString missingLine();
    // Whether the picture frames the characters of each extra source font in its colour.
    bool showsSources() const;
    void setShowsSources(bool shown);
    QString sourcesLegend() const; // the legend's text as shown (empty when hidden)
    QString sizeLine() const;
    bool sizesComplete() const;
    // The character drawn at a point of the picture (in its pixels), null where there is none;
    // and a point inside the picture of the sample's character at index (laid out, line feeds
    // left out), (-1, -1) past the last.
    QChar characterAt(const QPoint &at) const;
    QPoint characterPosition(int index) const;
    QWidget *pictureWidget() const;

    // Where "导出图片..." gets its file name; by default the save dialog. Returns an empty
    // string when the user cancels.
    using ExportNameProvider = std::function<QString(const QString &proposedPath)>;
    void setExportNameProvider(ExportNameProvider provider);

    // A sample for an empty input box: Chinese and ASCII.
    static QString pangram();

    // The preview draws at most this many characters of a sample; a longer one is cut, wherever
    // it comes from (the settings file, the input box, typing, pasting or a drop).
    static constexpr int MaxSampleLength = 2000;

    // Placement of the window's frame (title bar included), in global coordinates.
    // A frame moved, and shrunk where it is larger, into the available area of a screen.
    static QRect fittedInto(const QRect &frame, const QRect &available);
    // A frame of frameSize beside the main window's frame: on its right, else on its left, where
    // the available area has room for the whole width; else on the wider side, narrowed to its
    // room, when that is at least MinBesideWidth. With no room beside it, over the main window
    // but above controlsTop, where its controls begin, when that leaves MinAboveHeight; else
    // where it fits on the screen.
    static QRect placedBeside(
        const QRect &mainFrame, int controlsTop, const QSize &frameSize, const QRect &available);
    static constexpr int MinBesideWidth = 400;
    static constexpr int MinAboveHeight = 300;

signals:
    // A row of the comparison strip was clicked: its coverage mode and bit depth.
    void rowChosen(int coverageMode, int bppIndex);
    // The picture and the strip have been redrawn after a change.
    void pictureUpdated();
    // A character of the picture was double-clicked: its glyph is to be edited.
    void characterActivated(QChar character);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_btn_export_clicked();

private:
    void scheduleRefresh(bool resample, bool strip);
    void refresh();
    void showPicture();
    void showSourcesLegend();
    void rebuildStrip();
    void restartSizes();
    void sizeStep();
    PreviewStyle style() const;
    int wrapWidth() const;

    QPlainTextEdit *pte_sample;
    QSpinBox *spin_zoom;
    QComboBox *combo_colors;
    QCheckBox *check_grid;
    QCheckBox *check_sources; // frames round the characters of each extra source font
    QLabel *label_sources;    // the colour of each source
    QPushButton *btn_export;
    QScrollArea *scroll_picture;
    QLabel *label_picture;
    QLabel *label_missing;
    QLabel *label_compare;
    QScrollArea *scroll_compare;
    QWidget *widget_compare;
    QVBoxLayout *compareLayout;
    QLabel *label_size;

    ConversionRequest m_request;
    bool m_hasRequest = false;
    int m_mode = 0;
    PreviewGlyphs m_glyphs;
    PreviewLayout m_layout;
    QImage m_picture; // the whole picture, once asked for (picture())
    QString m_missingLine;
    bool m_resample = true;
    bool m_stripDirty = true;
    QTimer m_refreshTimer;

    // The flash sizes: the glyph pass over the whole input runs a slice at a time.
    FlashSizePass m_sizes;
    QString m_sizeMessage;
    QTimer m_sizeDelay;
    QTimer m_sizeStep;

    ExportNameProvider m_exportNameProvider;
};
