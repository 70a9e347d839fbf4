// Draws the main window after a small conversion, and each dialog, into PNG files.
#include "app/mainwindow.h"
#include "forms/about.h"
#include "forms/extfun.h"
#include "forms/notewin.h"
#include "forms/setantiwin.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(QWidget &widget, const QDir &out, const QString &file)
{
    widget.show();
    QApplication::processEvents();
    const QString path = out.filePath(file);
    if (!widget.grab().save(path, "PNG")) {
        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));

    // The window reads and writes ./config.ini; keep that away from the user's folders.
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path())) {
        std::fprintf(stderr, "screenshots: no temporary folder\n");
        return 1;
    }

    bool ok = true;
    {
        MainWindow window;
        window.setMessageSink([](QMessageBox::Icon, const QString &, const QString &text) {
            std::fprintf(stderr, "screenshots: %s\n", qPrintable(text));
        });
        window.show();
        // As if the user had chosen an installed font that has the characters.
        auto *input = window.findChild<QPlainTextEdit *>(QStringLiteral("pte_input"));
        QFont font = input->font();
        font.setFamily(QStringLiteral("WenQuanYi Micro Hei"));
        input->setFont(font);
        input->setPlainText(QStringLiteral("你好，世界！"));
        window.findChild<QPushButton *>(QStringLiteral("btn_convert"))->click();
        ok &= save(window, out, QStringLiteral("main-window.png"));
        for (const char *name : { "menu_file", "menu_set", "menu_help" }) {
            auto *menu = window.findChild<QMenu *>(QString::fromLatin1(name));
            menu->popup(window.mapToGlobal(QPoint(0, 0)));
            ok &= save(*menu, out, QString::fromLatin1(name).replace('_', '-') + ".png");
            menu->hide();
        }
    }
    {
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
