// The main window: gathers the controls into a conversion request, runs it and shows the result.
// The README's "Layout" says where each step of a conversion lives.
#pragma once

#include "conversiondriver.h"
#include "coverage.h"
#include "samefile.h"
#include "settingsrecord.h"

#include <QMainWindow>
#include <QMessageBox>

#include <functional>
#include <optional>

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Where messages go; by default a message box. Tests replace it to capture the message.
    using MessageSink =
        std::function<void(QMessageBox::Icon icon, const QString &title, const QString &text)>;
    void setMessageSink(MessageSink sink);

    // Where the save command gets its file name; by default the save dialog. Given the proposed
    // path, returns the chosen one or an empty string when the user cancels.
    using SaveNameProvider = std::function<QString(const QString &proposedPath)>;
    void setSaveNameProvider(SaveNameProvider provider);

    // Where the save command asks whether to replace a source and flash image that exist, or
    // whether to save a file made with settings changed since; by default a question box. Given
    // the question, returns true to go on.
    using ReplaceQuestion = std::function<bool(const QString &question)>;
    void setReplaceQuestion(ReplaceQuestion question);

    // Where "从文件加入文字..." and "从文件夹加入文字..." get their paths; by default the file
    // dialogs. Returns the chosen files or the one folder, or nothing when the user cancels.
    enum class OpenKind { Files, Folder };
    using OpenNamesProvider = std::function<QStringList(OpenKind kind)>;
    void setOpenNamesProvider(OpenNamesProvider provider);

    // Where "从文件加载字体..." gets its font file; by default the file dialog. Returns an empty
    // string when the user cancels.
    using FontFileProvider = std::function<QString()>;
    void setFontFileProvider(FontFileProvider provider) { m_fontFileProvider = std::move(provider); }

    // Loads a font file without installing it and makes its first family the conversion font;
    // the settings keep the path. Reports a file that cannot be loaded and returns false.
    bool loadMainFontFile(const QString &path);

    // Appends the characters that the files and folders use and the input box lacks, then shows
    // what was read; the menu commands and a drop onto the input box come here.
    void addCharactersFromFiles(const QStringList &paths);

    // Where "字模编辑..." gets the character to edit (a typed character or "U+XXXX"); by default
    // an input box. Returns an empty string when the user cancels.
    using GlyphCharacterProvider = std::function<QString()>;
    void setGlyphCharacterProvider(GlyphCharacterProvider provider)
    {
        m_glyphCharacterProvider = std::move(provider);
    }
    // Opens the glyph editor on the character's cell at the conversion's height and bpp, from
    // the preview's double-click and "字模编辑..."; says why when it cannot. The editor is modal
    // and closes itself.
    void openGlyphEditor(QChar character);
    // The glyph edits the conversions and the preview apply (null without) and their file.
    std::shared_ptr<const GlyphEdits> glyphEdits() const { return m_glyphEdits; }
    QString glyphEditsPath() const { return m_glyphEditsPath; }

    // The conversion the controls describe right now.
    ConversionRequest conversionRequest() const;
    const SettingsRecord &settings() const { return m_settings; }
    int coverageMode() const { return m_settings.FunSel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btn_font_clicked();
    void on_btn_convert_clicked();
    void on_btn_clrText_clicked();
    void on_btn_delAscii_clicked();
    void on_btn_delRepeat_clicked();
    void on_btn_copy_clicked();
    void on_btn_comHz_clicked();
    void on_btn_save_clicked();
    void on_btn_allHz_clicked();
    void on_action_exit_triggered();
    void on_action_save_triggered();
    void on_action_about_triggered();
    void on_action_note_triggered();
    void on_action_outfont_triggered();
    void on_action_extFun_triggered();
    void on_action_anti_triggered();
    void on_action_addFromFiles_triggered();
    void on_action_addFromFolder_triggered();
    void on_menu_charset_triggered(QAction *action);
    void on_action_preview_triggered();
    void on_action_loadFontFile_triggered();
    void on_action_fontSources_triggered();
    void on_action_glyphEdit_triggered();

private:
    // Font files and extra source fonts (mainwindow_fontsources.cpp).
    void reportFontProblems();

    // The glyph edits file (mainwindow_glyphedits.cpp): read from the settings' GlyphEdits at
    // start and before each conversion; false with the problem kept when it cannot be read.
    bool loadGlyphEdits();
    bool glyphEditsReadyForConversion();
    void reportGlyphEditsProblem();
    void keepSavedGlyphEdits(std::shared_ptr<const GlyphEdits> edits, const QString &path);
    QVector<NamedPath> protectedInputs() const;

    // The main font's pixel size and the line naming the font in use (mainwindow_font.cpp).
    void setUpFontControls();
    void showFontInUse();
    int conversionDpi() const;   // the settings' Dpi, DefaultDpi without one
    QFont conversionFont() const; // the input box's font, in pixels when FontPixel is set

    // Conversion (mainwindow.cpp).
    void writeFontSource();
    void keepSymbols(const ConversionRequest &request, const ConversionResult &result);
    void setupGlyphFont(const ConversionResult &result);
    void noteCancel(int drawn, int total);
    void showMessage(QMessageBox::Icon icon, const QString &title, const QString &text);

    // Output box: what it holds, shown in the window's title, and the save (mainwindow_output.cpp).
    void setUpOutputSummary();
    void noteOutputMade(const ConversionRequest &request, const ConversionResult &result,
                        qint64 sourceBytes);
    void showOutputSummary();
    bool outputSettingsChanged(bool countInputEdits = true) const;
    bool confirmSaveOfEarlierSettings();
    QString saveFolder() const;
    QString refusedSaveReason(const QString &fileName, const QString &imageName,
                              const QString &symbolsName) const;
    bool partialSaveConfirmed();

    // State record and controls (mainwindow.cpp, mainwindow_settings.cpp).
    void pushSettingsToControls();
    void captureControls();
    SettingsRecord controlsRecord() const;
    void setCoverageMode(int mode);
    void loadSettings();
    void saveSettings();

    // Preview window (mainwindow_preview.cpp).
    void setUpPreview();
    void showPreview();
    void placePreview();
    void schedulePreviewUpdate();
    void updatePreview();
    void capturePreviewState();

    Ui::MainWindow *ui;
    CoverageFunc m_coverage = coverageAverage;
    CoverageFunc m_coverageTable[CoverageModeCount];
    SettingsRecord m_settings;
    bool m_backUpSettingsFile = false; // the start could not read the file: keep it before a save
    QByteArray m_outputBinary; // the flash image that goes with the text in the output box
    // The conversion that made the output box's file (its text left out) and what it holds.
    struct OutputOrigin
    {
        ConversionRequest request;
        int characters = 0; // as the file's header counts them: each character once
        int drawn = 0; // characters drawn into the file
        int planned = 0; // more than drawn: a cancel cut the file short
        qint64 sourceBytes = 0;

        bool partial() const { return drawn < planned; }
    };
    std::optional<OutputOrigin> m_outputOrigin; // none until a conversion fills the box
    bool m_inputEditedSinceOutput = false;
    QString m_baseTitle; // the window's title without the output box's summary
    QStringList m_inputSources; // files and folders the input box's characters were read from
    ReplaceQuestion m_replaceQuestion;
    // The icons' header that goes with the text in the output box (NAME_symbols.h), and its file
    // name; empty when the font holds no private-use character.
    QString m_outputSymbols;
    QString m_outputSymbolsName;
    bool m_converting = false; // a conversion is running (its dialog's events are processed)
    bool m_closeAfterConversion = false; // the window was closed while it ran: cancel, then close
    MessageSink m_messageSink;
    SaveNameProvider m_saveNameProvider;
    OpenNamesProvider m_openNamesProvider;
    QString m_charFilesFolder; // where the file dialogs of the character commands start
    class PreviewWin *m_preview = nullptr; // made when first opened
    class QTimer *m_previewTimer = nullptr; // gathers the changes of one event into one update
    FontFileProvider m_fontFileProvider;
    GlyphCharacterProvider m_glyphCharacterProvider;
    std::shared_ptr<const GlyphEdits> m_glyphEdits;
    QString m_glyphEditsPath;    // the file the settings name (absolute); empty without
    QString m_glyphEditsProblem; // why it could not be read; empty when it was
};
