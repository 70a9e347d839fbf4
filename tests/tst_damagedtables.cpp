// The compressed types against damaged tables: every byte of every array of a small font's file
// (the boxes, the pages of codes, the model, the entries and coded boxes) and of its flash image
// is damaged in turn, each bit flipped and set to 0x00 and 0xFF, and every code is drawn under
// AddressSanitizer and UndefinedBehaviorSanitizer. The decoder may draw garbage, but it reads
// and writes nothing outside its arrays, buffer and image, draws nothing outside the cell and
// always ends. One build of a C harness (tests/data/roundtrip/tabledamage.c) per type and bit
// depth loops over the damages.
#include "conversiondriver.h"
#include "fonttype.h"
#include "programrun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString fixtures = QStringLiteral(FONTGEN_TEST_DATA "/roundtrip");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

Q_DECLARE_METATYPE(FontType)

class TestDamagedTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void damagedTablesStayInBounds_data();
    void damagedTablesStayInBounds();

private:
    QString m_gcc;
};

void TestDamagedTables::initTestCase()
{
    m_gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (m_gcc.isEmpty())
        QSKIP("gcc is not installed");
}

void TestDamagedTables::damagedTablesStayInBounds_data()
{
    QTest::addColumn<FontType>("type");
    QTest::addColumn<int>("bppIndex");
    for (const FontType type : { FontType::Compressed, FontType::ExternalCompressed }) {
        for (int bppIndex : { 0, 1, 2 }) {
            QTest::addRow("%s, %d bpp", type == FontType::Compressed ? "internal" : "external",
                1 << bppIndex)
                << type << bppIndex;
        }
    }
}

void TestDamagedTables::damagedTablesStayInBounds()
{
    QFETCH(FontType, type);
    QFETCH(int, bppIndex);

    // A page of more than 32 codes (a bitmap of codes), two pages that list theirs, a blank.
    ConversionRequest request;
    request.includeAscii = false;
    QString text = QStringLiteral(" ");
    for (ushort code = 'A'; code <= 'a'; ++code)
        text += QChar(code);
    request.text = text + QStringLiteral("中文");
    request.fontName = QStringLiteral("rtFont");
    request.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    request.font.setPointSize(12);
    request.bppIndex = bppIndex;
    request.type = type;
    request.incText = QStringLiteral("#include \"flash.h\"");
    request.funText = QStringLiteral("flash_read(g_font_buf, offset, size);");
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, ConversionResult::Status::Done);
    QVERIFY(result.text.contains(QStringLiteral("rtFont_Bits[] = {\n0x")));

    // Every code of the font, then codes it lacks on its pages and elsewhere.
    QByteArray codes;
    for (QChar ch : request.text)
        codes += QByteArray::number(ch.unicode(), 16) + '\n';
    codes += "1f\n62\n4e00\n4e2e\n6500\nffff\n10000\nffffffff\n";

    // The arrays made writable, so the harness can damage them in place, and listed.
    QString source = result.text;
    source.replace(QStringLiteral("static const "), QStringLiteral("static "));
    QByteArray tables;
    const QRegularExpression array(QStringLiteral("^static [\\w ]+ (rtFont_\\w+)\\[\\w*\\] = \\{"),
        QRegularExpression::MultilineOption);
    for (auto it = array.globalMatch(source); it.hasNext();)
        tables += "T(" + it.next().captured(1).toLatin1() + ")\n";
    for (const char *name : { "_Boxes", "_PageFirst", "_PageData", "_Lows", "_Bits", "_Model" })
        QVERIFY2(tables.contains(QByteArray("rtFont") + name), name);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("font.c")), source.toUtf8()));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("tables.h")), tables));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("codes")), codes));
    if (type == FontType::ExternalCompressed)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("font.bin")), result.binary));

    const QStringList compile { QStringLiteral("-std=c99"), QStringLiteral("-Wall"),
        QStringLiteral("-Wextra"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Werror"),
        QStringLiteral("-O1"), QStringLiteral("-g"), QStringLiteral("-fsanitize=address,undefined"),
        QStringLiteral("-fno-sanitize-recover=all"), QStringLiteral("-fno-omit-frame-pointer"),
        QStringLiteral("-DFONT_NAME=rtFont"), QStringLiteral("-I") + dir.path(),
        QStringLiteral("-I") + fixtures, QStringLiteral("-o"), QStringLiteral("harness"),
        fixtures + QStringLiteral("/tabledamage.c") };
    constexpr int Limit = 15 * 60 * 1000;
    const ProgramRun built = runProgram(m_gcc, compile, dir.path(), Limit, Channels::Merged);
    QVERIFY2(built.ok(), built.output.constData());
    const ProgramRun harness = runProgram(dir.filePath(QStringLiteral("harness")),
        { QStringLiteral("codes") }, dir.path(), Limit, Channels::Merged);
    QVERIFY2(harness.ended, "the harness did not end");
    const QByteArray &output = harness.output;
    QVERIFY2(harness.exitCode == 0 && !output.contains("FAULT"), output.right(4000).constData());

    // Not hollow: many of the damages show in what is drawn.
    const QRegularExpressionMatch counts
        = QRegularExpression(QStringLiteral("passes (\\d+) changed (\\d+)")).match(QString::fromLatin1(output));
    QVERIFY2(counts.hasMatch(), output.constData());
    const qint64 passes = counts.captured(1).toLongLong();
    const qint64 changed = counts.captured(2).toLongLong();
    qInfo("%lld damages, %lld of them drew otherwise", passes, changed);
    QVERIFY(passes > 1000);
    QVERIFY(changed > passes / 4);
}

QTEST_MAIN(TestDamagedTables)
#include "tst_damagedtables.moc"
