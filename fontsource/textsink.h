// Where a writer puts the file text: a string, or a device it is encoded into as it comes.
#pragma once

#include <QString>

class QIODevice;

class TextSink
{
public:
    virtual ~TextSink() = default;
    virtual void write(const QString &text) = 0;
    // The most characters this sink can hold, or -1 when it has no limit of its own.
    virtual qint64 lengthLimit() const { return -1; }
    // A hint: about this many characters will be written.
    virtual void expect(qint64 length) { Q_UNUSED(length); }
};

// Collects the text in one string.
class StringSink : public TextSink
{
public:
    explicit StringSink(QString &text) : m_text(text) {}
    void write(const QString &text) override { m_text += text; }
    qint64 lengthLimit() const override;
    void expect(qint64 length) override;

private:
    QString &m_text;
};

// Encodes the text as UTF-8 and writes it to a device as it comes. The first failed write is
// kept; nothing is written after it.
class Utf8DeviceSink : public TextSink
{
public:
    explicit Utf8DeviceSink(QIODevice &device) : m_device(device) {}
    void write(const QString &text) override;
    bool failed() const { return m_failed; }

private:
    QIODevice &m_device;
    bool m_failed = false;
};
