// Scaffolding the test suites share: working folders, whole-file reads and writes, the range of
// hanzi, the window's captured messages, a child finder, a closer for modal dialogs and folders
// where writes fail.
#pragma once

#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include <functional>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Makes an existing folder the working directory until destroyed, then returns to the previous one.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString &path)
        : m_previous(QDir::currentPath())
        , m_entered(QDir::setCurrent(path))
    { }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

    bool isValid() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered;
};

// A fresh temporary folder as the working directory, since the window keeps "./config.ini"
// there; the previous directory comes back before the folder is removed.
class WorkingFolder
{
public:
    WorkingFolder() = default;
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    bool isValid() const { return m_dir.isValid() && m_current.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    CurrentFolder m_current { m_dir.path() };
};

// The whole content of a file; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Replaces a file's content; false when it could not be written completely.
inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// U+4E00..U+9FA5, the range the window's "加入所有汉字" appends; also a long text to convert.
inline QString hanziRange()
{
    QString range;
    for (int code = 0x4E00; code <= 0x9FA5; ++code)
        range.append(QChar(code));
    return range;
}

// A message the window would have shown in a message box.
struct CapturedMessage
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Sends the window's messages into the list instead of message boxes.
inline void captureMessages(MainWindow &window, QVector<CapturedMessage> &messages)
{
    window.setMessageSink(
        [&messages](QMessageBox::Icon icon, const QString &title, const QString &text) {
            messages.append({ icon, title, text });
        });
}

// The descendant of parent with the given object name and type, or null.
template<typename T = QObject> T *child(const QObject *parent, const QString &name)
{
    return parent->findChild<T *>(name);
}

// Waits for the next modal dialog (other than a conversion's progress dialog), notes its class
// and hands it to the given closer; by default it is simply closed.
class ModalCloser : public QObject
{
public:
    explicit ModalCloser(std::function<void(QWidget *)> close = [](QWidget *w) { w->close(); })
        : m_close(std::move(close))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
        m_timer.start(10);
    }

    QString seen; // class name of the dialog that was closed (" left open" added if it was not)

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || qobject_cast<QProgressDialog *>(modal))
            return;
        m_timer.stop();
        seen = QString::fromLatin1(modal->metaObject()->className());
        m_close(modal);
        if (modal->isVisible()) { // not closed the expected way: end it so the test goes on
            seen += QStringLiteral(" left open");
            modal->hide();
        }
    }

    QTimer m_timer;
    std::function<void(QWidget *)> m_close;
};

#ifdef Q_OS_LINUX
// A way in which writing a file fails half-way or at once, as a user meets it.
enum class WriteFault {
    FileSizeLimit, // a file size limit ("ulimit -f"), with SIGXFSZ ignored: writes fail with EFBIG
    FullDisk,      // a small file system with a few kilobytes left: ENOSPC
    ReadOnly,      // a read-only file system: EROFS
    NoPermission,  // a folder without write permission: EACCES
};

// Sets up a write fault on an existing empty folder for the scope of one test: FullDisk and
// ReadOnly mount a small tmpfs on it (which needs root), NoPermission takes the folder's write
// permission (which binds only others than root). Put the files that must survive in the folder
// first, then arm(); disarm() (or the destructor) undoes the fault. A file size limit is armed on
// this process; a child process sets its own with limitFileSize() in the child.
class FaultyFolder
{
public:
    static constexpr qint64 DiskSize = 256 * 1024;
    static constexpr qint64 FileSizeLimit = 64;

    FaultyFolder(const QString &folder, WriteFault fault)
        : m_folder(folder)
        , m_fault(fault)
    {
        if (fault == WriteFault::FullDisk || fault == WriteFault::ReadOnly) {
            const QByteArray options = "size=" + QByteArray::number(DiskSize);
            if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData())
                != 0)
                m_skip = QStringLiteral("cannot mount a small tmpfs here (%1); run as root")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
            else
                m_mounted = true;
        } else if (fault == WriteFault::NoPermission && ::geteuid() == 0) {
            m_skip = QStringLiteral("runs as root, who may write without permission");
        }
    }
    ~FaultyFolder()
    {
        disarm();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FaultyFolder(const FaultyFolder &) = delete;
    FaultyFolder &operator=(const FaultyFolder &) = delete;

    // Why the fault cannot be set up here; empty when it can.
    QString skipReason() const { return m_skip; }

    // The words the writer gives for the fault.
    QString reason() const
    {
        switch (m_fault) {
        case WriteFault::FileSizeLimit:
            return QStringLiteral("the file would exceed the file size limit");
        case WriteFault::FullDisk:
            return QStringLiteral("no space left on the device");
        case WriteFault::ReadOnly:
            return QStringLiteral("read-only file system");
        case WriteFault::NoPermission:
            break;
        }
        return QStringLiteral("permission denied");
    }

    // Leaves the disk with freeBytes free (rounded down to whole pages by the file system).
    bool arm(qint64 freeBytes = 4096)
    {
        const QByteArray path = QFile::encodeName(m_folder);
        switch (m_fault) {
        case WriteFault::FileSizeLimit: {
            m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
            limit = m_savedLimit;
            limit.rlim_cur = FileSizeLimit;
            m_armed = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            return m_armed;
        }
        case WriteFault::FullDisk: {
            QFile filler(m_folder + QStringLiteral("/.filler"));
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return false;
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) { }
            filler.close();
            m_armed = filler.resize(qMax<qint64>(0, filler.size() - freeBytes));
            return m_armed;
        }
        case WriteFault::ReadOnly:
            m_armed = ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
                == 0;
            return m_armed;
        case WriteFault::NoPermission:
            m_armed = ::chmod(path.constData(), 0555) == 0;
            return m_armed;
        }
        return false;
    }

    void disarm()
    {
        if (!m_armed)
            return;
        m_armed = false;
        switch (m_fault) {
        case WriteFault::FileSizeLimit:
            ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
            std::signal(SIGXFSZ, m_previousHandler);
            break;
        case WriteFault::FullDisk:
            QFile::remove(m_folder + QStringLiteral("/.filler"));
            break;
        case WriteFault::ReadOnly:
            break;
        case WriteFault::NoPermission:
            ::chmod(QFile::encodeName(m_folder).constData(), 0755);
            break;
        }
    }

    // For a child process, between fork and exec: the file size limit, with SIGXFSZ ignored.
    static void limitFileSize()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = FileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    QString m_folder;
    WriteFault m_fault;
    QString m_skip;
    bool m_mounted = false;
    bool m_armed = false;
    rlimit m_savedLimit {};
    void (*m_previousHandler)(int) = SIG_DFL;
};
#endif
