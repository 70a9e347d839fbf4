// Draws the main window after a small conversion, its preview window and each dialog into PNG
// files.
#include "mainwindow.h"
#include "about.h"
#include "extfun.h"
#include "formscale.h"
#include "fontsourceswin.h"
#include "glypheditwin.h"
#include "notewin.h"
#include "previewwin.h"
#include "setantiwin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Shows the widget, paints it into a pixmap and writes that as a PNG into the output folder. A
// failed write is reported and returned as false, not fatal, so the caller can go on with the
// other pictures. The widget stays shown afterwards; hiding or closing it is left to the caller.
bool save(QWidget &widget, const QDir &out, const QString &file)
{
    widget.show();
    // No event loop runs in main(), so the events that show() queued are handled here, before the
    // grab.
    QApplication::processEvents();
    const QString path = out.filePath(file);
    if (!widget.grab().save(path, "PNG")) {
        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
        return false;
    }
    // Only the paths of written files go to stdout, one per line; errors and usage go to stderr.
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Exit code 2 is kept for wrong usage; 1 means that the temporary folder or a picture failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots <output folder>\n");
        return 2;
    }
    // Made absolute before setCurrent() below changes the working folder. A relative argument such
    // as "shots" would otherwise resolve inside the temporary folder and vanish with it.
    const QDir out(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));

    // The window reads and writes ./config.ini; keep that away from the user's folders.
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path())) {
        std::fprintf(stderr, "screenshots: no temporary folder\n");
        return 1;
    }

    bool ok = true;
    {
        // The block destroys the window before the dialogs below are drawn, and while the
        // temporary folder still exists.
        MainWindow window;
        // A message is only printed here; it does not clear ok, so it leaves the exit code alone.
        window.setMessageSink([](QMessageBox::Icon, const QString &, const QString &text) {
            std::fprintf(stderr, "screenshots: %s\n", qPrintable(text));
        });
        window.show();
        // As if the user had chosen an installed font that has the characters.
        auto *input = window.findChild<QPlainTextEdit *>(QStringLiteral("pte_input"));
        // A copy of the current font with only its family changed, so the input keeps its point
        // size.
        QFont font = input->font();
        font.setFamily(QStringLiteral("WenQuanYi Micro Hei"));
        input->setFont(font);
        input->setPlainText(QStringLiteral("你好，世界！"));
        window.findChild<QPushButton *>(QStringLiteral("btn_convert"))->click();
        // With &= the call on the right runs even when ok is already false, so one failed picture
        // does not stop the later ones.
        ok &= save(window, out, QStringLiteral("main-window.png"));
        for (const char *name : { "menu_file", "menu_set", "menu_help" }) {
            auto *menu = window.findChild<QMenu *>(QString::fromLatin1(name));
            // popup() returns at once, where exec() would block until the menu was closed, so the
            // open menu can be grabbed next.
            menu->popup(window.mapToGlobal(QPoint(0, 0)));
            // The object name gives the file name: "menu_file" becomes "menu-file.png".
            ok &= save(*menu, out, QString::fromLatin1(name).replace('_', '-') + ".png");
            menu->hide();
        }

        // The preview of a Chinese sample at 4x with the pixel grid, then its comparison strip
        // at 2 bpp, after the size pass has run.
        window.findChild<QAction *>(QStringLiteral("action_preview"))->trigger();
        auto *preview = window.findChild<PreviewWin *>();
        window.findChild<QComboBox *>(QStringLiteral("combo_bpp"))->setCurrentIndex(1);
        preview->resize(dpiScaled(QSize(900, 720)));
        const QString sample = QStringLiteral("你好，世界！\n字模预览 Quorva");
        input->setPlainText(sample);
        preview->setSampleText(sample);
        preview->setZoom(4);
        QElapsedTimer waited;
        waited.start();
        // Events have to be processed for the size pass to get on. After ten seconds the wait ends
        // and the picture is taken as it stands; a timeout does not clear ok.
        while (!preview->sizesComplete() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ok &= save(*preview, out, QStringLiteral("preview.png"));
        preview->setZoom(2);
        QApplication::processEvents();
        // Grabbing the child widget gives a picture of the strip alone, without the rest of the
        // preview.
        ok &= save(*preview->findChild<QWidget *>(QStringLiteral("widget_compare")), out,
                   QStringLiteral("preview-strip.png"));

        // The glyph editor on 好 at 4 bpp, a stroke added to the top right in a mid level.
        window.findChild<QComboBox *>(QStringLiteral("combo_bpp"))->setCurrentIndex(2);
        window.openGlyphEditor(QChar(0x597d));
        if (auto *editor = window.findChild<GlyphEditWin *>()) {
            editor->setPaintLevel(9);
            auto *grid = editor->findChild<QWidget *>(QStringLiteral("grid_glyph"));
            // With a cell 16 pixels wide, right is 14 and the stroke below runs from column 11 to
            // column 14 in row 1.
            const int right = editor->cellWidth() - 2;
            // sendEvent() delivers before it returns, so the event can live on the stack. The held
            // buttons are those after the event, which is why the release passes NoButton.
            const auto mouse = [grid](QEvent::Type type, const QPoint &at, Qt::MouseButtons held) {
                QMouseEvent event(type, at, Qt::LeftButton, held, Qt::NoModifier);
                QApplication::sendEvent(grid, &event);
            };
            mouse(QEvent::MouseButtonPress, editor->pixelCentre(right - 3, 1), Qt::LeftButton);
            mouse(QEvent::MouseMove, editor->pixelCentre(right, 1), Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, editor->pixelCentre(right, 1), Qt::NoButton);
            ok &= save(*editor, out, QStringLiteral("glyph-editor.png"));
            // Set before close(), so that a question about the changed glyph is answered with
            // Discard and needs nobody at the screen.
            editor->setCloseQuestion([] { return QMessageBox::Discard; });
            editor->close();
        } else {
            ok = false;
        }
        // Undoes the switch to index 2 made for the glyph editor, so the pictures that follow use
        // the earlier depth.
        window.findChild<QComboBox *>(QStringLiteral("combo_bpp"))->setCurrentIndex(1);

        // Three fonts in one: DejaVu Sans for the ASCII letters, the main font for the hanzi and
        // icons from the icon font's file; the dialog, then the preview framing each source.
        const QString icons = QStringLiteral("\uf015\uf1eb\uf240\uf011\uf013");
        // The sample has characters for each source: ASCII letters, hanzi that neither range below
        // covers, and icons such as U+F015, which lies within U+F000-U+F2E0.
        const QString mixed = QStringLiteral("Hello, 世界！") + icons + QStringLiteral("\n字体来源 Sources 0123");
        input->setPlainText(mixed);
        FontSource latin;
        latin.family = QStringLiteral("DejaVu Sans");
        latin.style = QStringLiteral("Book");
        latin.characters = QStringLiteral("U+0020-U+007E");
        latin.rule = FontSource::Rule::Override;
        FontSource iconFont;
        iconFont.file = QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf");
        iconFont.size = 11;
        iconFont.characters = QStringLiteral("U+F000-U+F2E0");
        // Must be queued before the trigger below: the modal dialog blocks that call, and its own
        // event loop runs this function. The captured references stay valid because main() is
        // still inside the block meanwhile.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<FontSourcesWin *>(QApplication::activeModalWidget());
            if (!dialog) {
                ok = false;
                return;
            }
            dialog->setSources({ latin, iconFont });
            dialog->resize(1100, 360);
            ok &= save(*dialog, out, QStringLiteral("font-sources.png"));
            // Ends the dialog's loop with its sources accepted, which lets trigger() return.
            dialog->accept();
        });
        window.findChild<QAction *>(QStringLiteral("action_fontSources"))->trigger();
        QApplication::processEvents(); // the preview takes the new sources
        preview->setSampleText(mixed);
        preview->setZoom(3);
        preview->setShowsSources(true);
        preview->picture();
        // Starts a new ten seconds; without it the time spent since the first wait would count
        // against this one.
        waited.restart();
        while (!preview->sizesComplete() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ok &= save(*preview, out, QStringLiteral("preview-sources.png"));
    }
    {
        // Each dialog has its own block, so it is gone before the next one is drawn. save() uses
        // show() and not exec(), so none of them waits for an answer.
        About dialog(nullptr);
        ok &= save(dialog, out, QStringLiteral("about.png"));
    }
    {
        NoteWin dialog(nullptr);
        ok &= save(dialog, out, QStringLiteral("usage-notes.png"));
    }
    {
        SetAntiWin dialog(nullptr, 0);
        ok &= save(dialog, out, QStringLiteral("coverage-mode.png"));
    }
    {
        ExtFun dialog(nullptr, QString(), QString());
        ok &= save(dialog, out, QStringLiteral("read-function.png"));
    }
    return ok ? 0 : 1;
}
