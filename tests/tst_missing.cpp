// Characters the conversion font lacks: the list the core finds, its report and the window's
// warning.
#include "mainwindow.h"
#include "conversiondriver.h"
#include "missingreport.h"
#include "testsupport.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// The rows play these two families against each other: the first is expected to lack the hanzi,
// the second to have them. Both must be installed, because Qt would quietly put another family in
// place of a missing one.
const QString DejaVu = QStringLiteral("DejaVu Sans");
const QString WenQuanYi = QStringLiteral("WenQuanYi Micro Hei");

// One call of the window's message sink. The last field is copied from the output box while the
// sink runs, which lets a test tell a warning shown after the box was filled from one shown
// before.
struct Message
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QString outputAtThatMoment;
};

// The size is fixed at 12 pt and the bit depth is left at the request's own default, so a caller
// that cares about the depth sets bppIndex afterwards.
ConversionRequest requestFor(const QString &family, const QString &text, bool ascii)
{
    ConversionRequest request;
    request.text = text;
    request.includeAscii = ascii;
    request.font = QFont(family);
    request.font.setPointSize(12);
    return request;
}

} // namespace

// The list is tested at three levels: what writeFontSource finds, how the report functions word
// it, and what the window shows. The report tests compare with literal texts. The window rows
// build their expected texts by calling those functions, so a change of wording has to be made in
// the report rows alone.
class TestMissing : public QObject
{
    Q_OBJECT

private slots:
    void missingCharacters_data();
    void missingCharacters();
    void report_data();
    void report();
    void aboveBmpReport_data();
    void aboveBmpReport();
    void windowWarning_data();
    void windowWarning();
    void noWarningWhenRefused();
};

void TestMissing::missingCharacters_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<QString>("missing");

    // Qt draws 中 from a substitute font; the font asked for still lacks it.
    QTest::newRow("DejaVu Sans, AB中, 1 bpp")
        << DejaVu << QStringLiteral("AB中") << true << 0 << QStringLiteral("中");
    // Index 2 stands for 4 bpp, as index 0 does for 1 bpp and 1 for 2 bpp. The missing list must
    // not depend on the depth.
    QTest::newRow("DejaVu Sans, AB中, 4 bpp")
        << DejaVu << QStringLiteral("AB中") << true << 2 << QStringLiteral("中");
    QTest::newRow("WenQuanYi, AB中, 1 bpp")
        << WenQuanYi << QStringLiteral("AB中") << true << 0 << QString();
    QTest::newRow("WenQuanYi, AB中, 2 bpp")
        << WenQuanYi << QStringLiteral("AB中") << true << 1 << QString();
    // The line feed, tab, U+007F and carriage return are left out without being listed, while the
    // 中 between them is still found.
    QTest::newRow("DejaVu Sans, control characters are no glyphs")
        << DejaVu << QStringLiteral("A\n\t\u007f中\r") << false << 0 << QStringLiteral("中");
    // Both characters are surrogate pairs in a QString. Neither the pair nor its halves may enter
    // this list, since charactersAboveBmp reports them separately.
    QTest::newRow("WenQuanYi, halves of a character above U+FFFF are no characters")
        << WenQuanYi << QStringLiteral("A\U0001F600\U00020000") << false << 0 << QString();
    // The order is that of first appearance, not of code points: 文 is U+6587 and 中 is U+4E2D, yet
    // 文 comes first. The second 文 and 中 add nothing, and A and é are in the font.
    QTest::newRow("DejaVu Sans, table order and each character once")
        << DejaVu << QStringLiteral("文中A文é中") << false << 0 << QStringLiteral("文中");
    QTest::newRow("WenQuanYi, hanzi and punctuation")
        << WenQuanYi << QStringLiteral("字模，高度。") << true << 2 << QString();
}

void TestMissing::missingCharacters()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(int, bppIndex);
    QFETCH(QString, missing);

    ConversionRequest request = requestFor(family, text, ascii);
    request.bppIndex = bppIndex;
    // QFontInfo gives the family Qt really resolved. Checking it first makes a machine without the
    // font fail here, and not later with a puzzling list.
    QCOMPARE(QFontInfo(request.font).family(), family);
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, ConversionResult::Status::Done);
    QCOMPARE(result.missingCharacters, missing);
}

void TestMissing::report_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("maxListed");
    QTest::addColumn<QString>("expected");

    // The first arg() fills both places of %1 with the count and the second fills %2 with the
    // noun, so each row chooses singular or plural itself.
    const QString head = QStringLiteral(
        "所选字体缺少%1个字符，它们将以其他字体或方框绘制/The selected font lacks %1 %2; they "
        "are drawn with another font or as boxes:");
    // No missing characters give an empty report, without the heading. The window test reads an
    // empty text as "no warning".
    QTest::newRow("nothing missing") << QString() << 20 << QString();
    QTest::newRow("one character") << QStringLiteral(
        "丂") << 20 << head.arg(1).arg(QStringLiteral("character")) + QStringLiteral("\n丂 U+4E02");
    QTest::newRow("three, all listed") << QStringLiteral("中a\u00e9") << 20
                                       << head.arg(3).arg(QStringLiteral("characters"))
            + QStringLiteral("\n中 U+4E2D, a U+0061, é U+00E9");
    // The heading counts all five, the list stops after two, and the last line gives the rest: 5 -
    // 2 = 3.
    QTest::newRow("more than listed") << QStringLiteral("一二三四五") << 2
                                      << head.arg(5).arg(QStringLiteral("characters"))
            + QStringLiteral("\n一 U+4E00, 二 U+4E8C\n……另有3个/… and 3 more");
    // Half a pair cannot be shown as text, so U+FFFD stands in its place while the code printed
    // beside it stays the real one, U+D83D.
    QTest::newRow("unpaired surrogate shows as replacement")
        << QString(QChar(0xd83d)) << 20
        << head.arg(1).arg(QStringLiteral("character")) + QStringLiteral("\n\ufffd U+D83D");
}

void TestMissing::report()
{
    QFETCH(QString, missing);
    QFETCH(int, maxListed);
    QFETCH(QString, expected);
    QCOMPARE(missingCharactersReport(missing, maxListed), expected);
}

void TestMissing::aboveBmpReport_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxListed");
    QTest::addColumn<QString>("expected");

    // This heading ends with its own line break, unlike the one in report_data, so the rows append
    // the list directly.
    const QString head = QStringLiteral(
        "%1个字符超出U+FFFF：16位的表把每个字符存为两个半字（代理项），按码位查找字符的固件找不到"
        "它们/%1 %2 above U+FFFF: the 16-bit tables store each as two halves (surrogates), which "
        "a firmware looking a character up by its code point will not find:\n");
    QTest::newRow("none") << QStringLiteral("AB中") << 20 << QString();
    // The halves follow from the code point: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits are
    // 0x3D and lower ten 0x200, giving 0xD800 + 0x3D = U+D83D and 0xDC00 + 0x200 = U+DE00.
    QTest::newRow("an emoji among others")
        << QStringLiteral("A\U0001F600中") << 20
        << head.arg(1).arg(QStringLiteral("character")) + QStringLiteral("😀 U+1F600 (U+D83D U+DE00)");
    // U+20000 stays ahead of the smaller U+1F600 because it comes first in the text, and its
    // second appearance is dropped.
    QTest::newRow("each once, in order")
        << QStringLiteral("\U00020000\U0001F600\U00020000") << 20
        << head.arg(2).arg(QStringLiteral("characters"))
            + QStringLiteral("𠀀 U+20000 (U+D840 U+DC00), 😀 U+1F600 (U+D83D U+DE00)");
    QTest::newRow("more than listed")
        << QStringLiteral("\U0001F600\U0001F601\U0001F602") << 1
        << head.arg(3).arg(QStringLiteral("characters"))
            + QStringLiteral("😀 U+1F600 (U+D83D U+DE00)\n……另有2个/… and 2 more");
    // The A that follows is no low surrogate, so the half is listed alone under its own code, and
    // A is not swallowed with it.
    QTest::newRow("a half without its partner")
        << QString(QChar(0xd83d)) + QLatin1Char('A') << 20
        << head.arg(1).arg(QStringLiteral("character")) + QStringLiteral("\ufffd U+D83D (unpaired half)");
}

void TestMissing::aboveBmpReport()
{
    QFETCH(QString, text);
    QFETCH(int, maxListed);
    QFETCH(QString, expected);
    QCOMPARE(charactersAboveBmpReport(charactersAboveBmp(text), maxListed), expected);
}

void TestMissing::windowWarning_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the warning, empty for none

    QTest::newRow("DejaVu Sans lacks 中")
        << DejaVu << QStringLiteral("AB中") << missingCharactersReport(QStringLiteral("中"));
    QTest::newRow("WenQuanYi has them all") << WenQuanYi << QStringLiteral("AB中") << QString();
    // The loop gives U+4E00 to U+4E1D, thirty hanzi in a row. The expected text uses the report's
    // default limit, as the window is expected to.
    QString many;
    for (ushort code = 0x4e00; code < 0x4e00 + 30; ++code)
        many.append(QChar(code));
    QTest::newRow("thirty hanzi in DejaVu Sans") << DejaVu << many << missingCharactersReport(many);

    // A family that is not installed is named as such; what it lacks is what the family drawn
    // instead lacks, named too.
    const QString absent = QStringLiteral("微软雅黑");
    // Which family stands in depends on the machine, so the row asks Qt for it and does not fix a
    // name.
    const QString used = QFontInfo(QFont(absent)).family();
    QTest::newRow("family not installed, substitute draws all")
        << absent << QStringLiteral("AB") << substitutionReport(absent, used);
    // Both findings go into one message, parted by a blank line, and the second names the
    // substitute because that is the font whose glyphs are missing.
    QTest::newRow("family not installed, substitute lacks 中")
        << absent << QStringLiteral("AB中")
        << substitutionReport(absent, used) + QStringLiteral("\n\n")
            + missingCharactersReport(QStringLiteral("中"), 20, used);
    QTest::newRow("a character above U+FFFF")
        << WenQuanYi << QStringLiteral("A\U0001F600")
        << charactersAboveBmpReport({ 0x1F600 });
}

// One warning, after the text is in the output box; the text is what the writer produced.
void TestMissing::windowWarning()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // Locals are destroyed in reverse order, so the folder made here outlives the window that
    // works in it.
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    MainWindow window;
    auto *output = window.findChild<QPlainTextEdit *>(QStringLiteral("tb_output"));
    auto *input = window.findChild<QPlainTextEdit *>(QStringLiteral("pte_input"));
    QVERIFY(output && input);
    QVector<Message> messages;
    window.setMessageSink(
        [&](QMessageBox::Icon icon, const QString &title, const QString &messageText) {
            messages.append({ icon, title, messageText, output->toPlainText() });
        });
    QFont font(family);
    font.setPointSize(12);
    input->setFont(font);
    input->setPlainText(text);

    // The window's own request is converted directly before the click, so the box can be compared
    // with the writer's output for exactly the same settings.
    const ConversionResult converted = writeFontSource(window.conversionRequest());
    window.findChild<QPushButton *>(QStringLiteral("btn_convert"))->click();

    QCOMPARE(output->toPlainText(), converted.text);
    if (expected.isEmpty()) {
        QCOMPARE(messages.size(), 0);
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].icon, QMessageBox::Warning);
        QCOMPARE(messages[0].title, QStringLiteral("提示/Notice"));
        QCOMPARE(messages[0].text, expected);
        // Equal texts here prove the order: the box was already filled when the warning came.
        QCOMPARE(messages[0].outputAtThatMoment, converted.text);
    }
}

// A refused conversion shows its refusal only.
void TestMissing::noWarningWhenRefused()
{
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    MainWindow window;
    QStringList titles;
    window.setMessageSink(
        [&](QMessageBox::Icon, const QString &title, const QString &) { titles.append(title); });
    // This font lacks 中, so the conversion would warn if it ran. Clearing the font name below
    // makes the window refuse it, and the single title expected shows that the warning did not
    // follow.
    window.findChild<QPlainTextEdit *>(QStringLiteral("pte_input"))->setFont(QFont(DejaVu));
    window.findChild<QPlainTextEdit *>(QStringLiteral("pte_input"))
        ->setPlainText(QStringLiteral("中"));
    window.findChild<QLineEdit *>(QStringLiteral("lineEdit_fontName"))->clear();
    window.findChild<QPushButton *>(QStringLiteral("btn_convert"))->click();
    QCOMPARE(titles, QStringList { QStringLiteral("错误提示/Error") });
}

QTEST_MAIN(TestMissing)
#include "tst_missing.moc"
