// Where a writer puts the file text: a string, or a device it is encoded into as it comes.
#pragma once

#include <QString>

class TextSink
{
public:
    virtual ~TextSink() = default;
    virtual void write(const QString &text) = 0;
    // The most characters this sink can hold, or -1 when it has no limit of its own.
    virtual qint64 lengthLimit() const { return -1; }
    // A hint: about this many characters will be written.
    virtual void expect(qint64 length) { Q_UNUSED(length); }
    // Puts text into what was written so far, before the character at position (at most the
    // length written). Returns false, changing nothing, when the sink cannot take anything back.
    virtual bool insert(qint64 position, const QString &text)
    {
        Q_UNUSED(position);
        Q_UNUSED(text);
        return false;
    }
};

// Collects the text in one string.
class StringSink : public TextSink
{
public:
    explicit StringSink(QString &text) : m_text(text) {}
    void write(const QString &text) override { m_text += text; }
    qint64 lengthLimit() const override;
    void expect(qint64 length) override;
    bool insert(qint64 position, const QString &text) override;

private:
    QString &m_text;
};
