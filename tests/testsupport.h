// Scaffolding the test suites share: working folders, whole-file reads and writes, the range of
// hanzi, the window's captured messages, a child finder and a closer for modal dialogs.
#pragma once

#include "app/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include <functional>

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
