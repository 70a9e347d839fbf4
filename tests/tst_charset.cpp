// The character-set commands on the input box and the built-in list of common hanzi.
#include "app/commonhanzi.h"
#include "app/mainwindow.h"
#include "testsupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

QString units(std::initializer_list<ushort> codes)
{
    QString text;
    for (const ushort code : codes)
        text.append(QChar(code));
    return text;
}

} // namespace

class TestCharset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void commands_data();
    void commands();
    void commonListIsTheGb2312Hanzi();
    void fullRangeEnds();

private:
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void TestCharset::initTestCase()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_window = std::make_unique<MainWindow>();
}

void TestCharset::cleanupTestCase()
{
    m_window.reset();
    m_folder.reset();
}

void TestCharset::commands_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("after");

    const QString delAscii = QStringLiteral("btn_delAscii");
    const QString delRepeat = QStringLiteral("btn_delRepeat");
    const QString comHz = QStringLiteral("btn_comHz");
    const QString allHz = QStringLiteral("btn_allHz");
    const QString pair0 = units({ 0xD840, 0xDC00 }); // U+20000
    const QString pair1 = units({ 0xD840, 0xDC01 }); // U+20001, same high surrogate

    QTest::newRow("clear two lines") << "ab c\n中文" << QStringList { "btn_clrText" } << "";

    QTest::newRow("no ascii: two lines to the hanzi on one line")
        << "Hello 42, x\n中文 z" << QStringList { delAscii } << "中文";
    QTest::newRow("no ascii: U+007F goes, U+0080 stays")
        << units({ 0x7F, 0x80, 0x41 }) << QStringList { delAscii } << units({ 0x80 });
    QTest::newRow("no ascii: accented, full-width and both surrogate halves stay")
        << "é\tａ０Ｚ" + pair0 + "~" << QStringList { delAscii } << "éａ０Ｚ" + pair0;
    QTest::newRow("no ascii: a no-break space reads as a space and goes")
        << QString("中") + QChar(0x00A0) + "文" << QStringList { delAscii } << "中文";
    QTest::newRow("no ascii: empty box") << "" << QStringList { delAscii } << "";

    QTest::newRow("no repeats: a b a / c a b and a final line break")
        << "aba\ncab\n"
        << QStringList { delRepeat } << "ab\nc";
    QTest::newRow("no repeats: first occurrences in order, not sorted")
        << "字c文b字 a c 文" << QStringList { delRepeat } << "字c文b a";
    QTest::newRow("no repeats: shared high surrogate goes, low surrogate stays")
        << pair0 + pair1 << QStringList { delRepeat } << units({ 0xD840, 0xDC00, 0xDC01 });
    QTest::newRow("no repeats: a no-break space is the same as a space")
        << QString("a") + QChar(0x00A0) + "b a" << QStringList { delRepeat } << "a b";
    QTest::newRow("no repeats: empty box") << "" << QStringList { delRepeat } << "";

    QTest::newRow("common list on an empty box") << "" << QStringList { comHz } << commonHanziList;
    QTest::newRow("common list after a line")
        << "中文 ab" << QStringList { comHz } << "中文 ab\n" + commonHanziList;
    QTest::newRow("common list twice keeps both")
        << "" << QStringList { comHz, comHz } << commonHanziList + "\n" + commonHanziList;
    QTest::newRow("common list has no repeats")
        << "" << QStringList { comHz, delRepeat } << commonHanziList;

    QTest::newRow("full range on an empty box") << "" << QStringList { allHz } << hanziRange();
    QTest::newRow("full range after a line")
        << "ab" << QStringList { allHz } << "ab\n" + hanziRange();
    QTest::newRow("full range has no repeats")
        << "" << QStringList { allHz, delRepeat } << hanziRange();

    // The largest input: both lists appended twice. The common hanzi all lie in the full range.
    const QSet<QChar> common(commonHanziList.begin(), commonHanziList.end());
    QString rest;
    for (const QChar unit : hanziRange()) {
        if (!common.contains(unit))
            rest.append(unit);
    }
    QTest::newRow("both lists twice, then no repeats")
        << "" << QStringList { comHz, allHz, comHz, allHz, delRepeat }
        << commonHanziList + "\n" + rest;
    QTest::newRow("both lists twice, then no ascii")
        << "" << QStringList { comHz, allHz, comHz, allHz, delAscii }
        << commonHanziList + hanziRange() + commonHanziList + hanziRange();
}

void TestCharset::commands()
{
    QFETCH(QString, before);
    QFETCH(QStringList, buttons);
    QFETCH(QString, after);

    auto *input = m_window->findChild<QPlainTextEdit *>("pte_input");
    QVERIFY(input);
    input->setPlainText(before);
    for (const QString &name : buttons) {
        auto *button = m_window->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
    }
    const QString text = input->document()->toPlainText();
    QCOMPARE(text.size(), after.size());
    QCOMPARE(text, after);
    QCOMPARE(input->document()->blockCount(), after.count(QLatin1Char('\n')) + 1);
}

// Checks the generated literal against a fresh decode of the same GB 2312 rows with Qt's codec.
void TestCharset::commonListIsTheGb2312Hanzi()
{
    QTextCodec *codec = QTextCodec::codecForName("GB2312");
    if (!codec)
        codec = QTextCodec::codecForName("GB18030");
    QVERIFY(codec);

    QByteArray codes;
    for (int row = 0xB0; row <= 0xF7; ++row) {
        const int lastColumn = row == 0xD7 ? 0xF9 : 0xFD;
        for (int column = 0xA1; column <= lastColumn; ++column)
            codes.append(char(row)).append(char(column));
    }
    const QString decoded = codec->toUnicode(codes);

    QCOMPARE(commonHanziList.size(), 6692);
    QCOMPARE(commonHanziList.toUtf8().size(), 20076);
    QCOMPARE(commonHanziList.at(0), QChar(0x554A)); // 啊, 0xB0A1
    QCOMPARE(commonHanziList.at(3715), QChar(0x5EA7)); // 座, 0xD7F9, last of level 1
    QCOMPARE(commonHanziList.at(3716), QChar(0x4E8D)); // 亍, 0xD8A1, first of level 2
    QCOMPARE(commonHanziList.at(6691), QChar(0x9F3E)); // 鼾, 0xF7FD
    QCOMPARE(QSet<QChar>(commonHanziList.begin(), commonHanziList.end()).size(), 6692);
    QCOMPARE(decoded.size(), 6692);
    QCOMPARE(commonHanziList, decoded);
}

void TestCharset::fullRangeEnds()
{
    auto *input = m_window->findChild<QPlainTextEdit *>("pte_input");
    input->clear();
    m_window->findChild<QPushButton *>("btn_allHz")->click();
    const QString text = input->document()->toPlainText();
    QCOMPARE(text.size(), 20902);
    QCOMPARE(text.front(), QChar(0x4E00));
    QCOMPARE(text.back(), QChar(0x9FA5));
    for (int i = 1; i < text.size(); ++i)
        QCOMPARE(text.at(i).unicode(), ushort(text.at(i - 1).unicode() + 1));
}

QTEST_MAIN(TestCharset)
#include "tst_charset.moc"
