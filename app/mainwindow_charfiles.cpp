// Characters from the firmware's own files and from the built-in character sets: the menu
// commands, drops of files and folders onto the input box, and the report.
#include "mainwindow.h"

#include "charcollector.h"
#include "charsets.h"
#include "mainwindowform.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>

namespace {

constexpr int ProgressDelayMs = 500; // a search shorter than this shows no progress dialog

// The local paths of a drag, or nothing when anything in it is not a local file or folder.
QStringList droppedPaths(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

void MainWindow::setOpenNamesProvider(OpenNamesProvider provider)
{
    m_openNamesProvider = std::move(provider);
}

void MainWindow::on_action_addFromFiles_triggered()
{
    QStringList paths;
    if (m_openNamesProvider) {
        paths = m_openNamesProvider(OpenKind::Files);
    } else {
        paths = QFileDialog::getOpenFileNames(this, tr("从文件加入文字/Add Characters from Files"),
            m_charFilesFolder,
            tr("源文件与文本/Sources and text (*.c *.h *.cpp *.hpp *.cc *.cxx *.hh *.hxx *.ino "
               "*.txt *.csv *.json *.xml *.po *.ts *.ini *.md *.yaml *.yml);;"
               "所有文件/All files (*)"));
    }
    if (paths.isEmpty())
        return;
    m_charFilesFolder = QFileInfo(paths.first()).absolutePath();
    addCharactersFromFiles(paths);
}

void MainWindow::on_action_addFromFolder_triggered()
{
    QStringList paths;
    if (m_openNamesProvider) {
        paths = m_openNamesProvider(OpenKind::Folder);
    } else {
        const QString folder = QFileDialog::getExistingDirectory(
            this, tr("从文件夹加入文字/Add Characters from a Folder"), m_charFilesFolder);
        if (!folder.isEmpty())
            paths.append(folder);
    }
    if (paths.isEmpty())
        return;
    m_charFilesFolder = QFileInfo(paths.first()).absoluteFilePath();
    addCharactersFromFiles(paths);
}

void MainWindow::addCharactersFromFiles(const QStringList &paths)
{
    for (const QString &path : paths) { // a save must not overwrite them
        if (!m_inputSources.contains(path))
            m_inputSources.append(path);
    }
    CharCollection collection;
    {
        // The dialog is gone before the report opens: a dialog only hidden keeps the timer that
        // shows it once the delay has passed, and would open over the report and hold its keys.
        QProgressDialog progress(this);
        progress.setWindowTitle(tr("正在读取/Reading..."));
        progress.setLabelText(tr("读取文件/Reading files..."));
        progress.setCancelButtonText(tr("取消/cancel"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(ProgressDelayMs);
        progress.setAutoClose(false);
        progress.setAutoReset(false);

        collection = collectCharacters(
            paths, ui->pte_input->document()->toPlainText(), [&progress](int done, int total) {
                progress.setMaximum(total);
                progress.setValue(done);
                return !progress.wasCanceled();
            });
    }

    if (!collection.added.isEmpty())
        ui->pte_input->appendPlainText(collection.added);
    const bool complete = collection.skipped.isEmpty() && !collection.cancelled;
    showMessage(complete ? QMessageBox::Information : QMessageBox::Warning, tr("提示/Notice"),
        collectionReport(collection));
}

void MainWindow::on_menu_charset_triggered(QAction *action)
{
    if (const BuiltInCharset *set = builtInCharset(action->data().toString()))
        ui->pte_input->appendPlainText(set->characters());
}

// Files and folders dropped onto the input box add their characters; any other drop (text,
// a web address) goes on to the box as a plain drop does.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->pte_input->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (droppedPaths(drag->mimeData()).isEmpty()
                || !(drag->possibleActions() & Qt::CopyAction))
                break;
            drag->setDropAction(Qt::CopyAction); // never a move: the files stay where they are
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList paths = droppedPaths(drop->mimeData());
            if (paths.isEmpty() || !(drop->possibleActions() & Qt::CopyAction))
                break;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // Read once the drop has returned, so the program the files came from is not kept
            // waiting while the files are read and the report is open.
            QMetaObject::invokeMethod(
                this, [this, paths]() { addCharactersFromFiles(paths); }, Qt::QueuedConnection);
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
