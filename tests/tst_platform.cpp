// What each system does its own way behind the platform files: files replaced whole under any
// name, the lock file, the same-file check, paths with the system's separators in a dependency
// file and in a source text, FreeType reading a font file by a Chinese name, an installed
// family's file. The same cases run on Linux and, under Wine, on Windows.
#include "depfile.h"
#include "fontsources.h"
#include "glyphnames.h"
#include "filelock.h"
#include "filereplace.h"
#include "samefile.h"
#include "wholefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString DejaVuFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool isWindows()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void wholeFileUnderAnyName_data();
    void wholeFileUnderAnyName();
    void replaceOverAnOpenTarget();
    void lockFileHoldsItsJournal();
    void sameFileUnderTwoNames();
    void dependencyRulePaths_data();
    void dependencyRulePaths();
    void sourceTextFilePaths_data();
    void sourceTextFilePaths();
    void fontFileByChineseName();
    void installedFamilyHasItsFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlatform::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPlatform::wholeFileUnderAnyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("existing");

    QTest::newRow("new file, text mode") << "font.c" << int(WholeFile::Text) << false;
    QTest::newRow("over an old file, binary") << "font.bin" << int(WholeFile::Binary) << true;
    QTest::newRow("Chinese folder and name, text mode")
        << QStringLiteral("字体/中文字体.c") << int(WholeFile::Text) << false;
    QTest::newRow("Chinese name over an old file")
        << QStringLiteral("字体/中文字体.c") << int(WholeFile::Text) << true;
}

// The bytes arrive as given, LF line ends included, in text mode too; the old file is replaced
// and no temporary file is left beside it.
void TestPlatform::wholeFileUnderAnyName()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, existing);

    const QString target = path(name);
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    if (existing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old contents, longer than new") > 0);
    }
    const QByteArray bytes("line one\nline two\r\n\x00\xff end\n", 29);
    FileError error;
    QCOMPARE(writeWholeFile(target, bytes, &error, WholeFile::Mode(mode)), WholeFileWrite::Written);
    QCOMPARE(readAll(target), bytes);
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QFileInfo(target).fileName() });
}

// A new file takes the place of one that another handle holds open for reading, as a viewer or
// an editor holds a generated file; the reader keeps what it had opened.
void TestPlatform::replaceOverAnOpenTarget()
{
    const QString target = path(QStringLiteral("目标.c"));
    const QString fresh = path(QStringLiteral("新.c"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QFile next(fresh);
    QVERIFY(next.open(QIODevice::WriteOnly) && next.write("new") == 3);
    next.close();
    QFile reader(target);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    const int code = filereplace::replaceFile(fresh, target);
    if (isWindows() && code != 0)
        QSKIP("the reader opened the file without FILE_SHARE_DELETE");
    QCOMPARE(code, 0);
    QCOMPARE(readAll(target), QByteArray("new"));
    QVERIFY(!filereplace::nameExists(fresh));
    QCOMPARE(reader.readAll(), QByteArray("old"));
    reader.close();
    QCOMPARE(filereplace::removeFile(target), 0);
    QVERIFY(!filereplace::nameExists(target));
    QVERIFY(filereplace::removeFile(target) != 0);
}

// The lock file is written and read in place, cut, and its name removed while it is held.
void TestPlatform::lockFileHoldsItsJournal()
{
    const QString name = path(QStringLiteral(".字体.c.lock"));
    LockFile lock;
    QCOMPARE(lock.lock(name), 0);
    QVERIFY(lock.isOpen());
    QVERIFY(lock.isNamed());
    QVERIFY(lock.writeAt(0, "L\nP abc def\nend\n"));
    QVERIFY(lock.writeAt(0, "C"));
    QVERIFY(lock.sync());
    QCOMPARE(lock.readAll(), QByteArray("C\nP abc def\nend\n"));
    QVERIFY(lock.truncate(2));
    QCOMPARE(lock.size(), qint64(2));
    QCOMPARE(lock.readAll(), QByteArray("C\n"));
    QVERIFY(lock.truncate(0));
    QCOMPARE(lock.size(), qint64(0));
    lock.removeName();
#ifndef Q_OS_WIN
    // Windows keeps the name until the last handle goes, marked as pending deletion, which
    // isNamed() reads; Wine shows no such mark.
    QVERIFY(!lock.isNamed());
#endif
    lock.close();
    QVERIFY(!lock.isOpen());
    QVERIFY(!QFile::exists(name));

    // A second holder after the first finds the file again, empty.
    LockFile again;
    QCOMPARE(again.lock(name), 0);
    QVERIFY(again.isNamed());
    QCOMPARE(again.size(), qint64(0));
}

// A hard link is the same file; so is a name that differs in case only where the system's names
// do not tell case apart.
void TestPlatform::sameFileUnderTwoNames()
{
    const QString file = path(QStringLiteral("字.c"));
    QFile created(file);
    QVERIFY(created.open(QIODevice::WriteOnly) && created.write("x") == 1);
    created.close();
    const QString link = path(QStringLiteral("链接.c"));
    if (filereplace::linkFile(file, link) != 0)
        QSKIP("this file system has no hard links");
    QVERIFY(isSameFile(file, link));
    const QString other = path(QStringLiteral("other.c"));
    QFile second(other);
    QVERIFY(second.open(QIODevice::WriteOnly) && second.write("x") == 1);
    second.close();
    QVERIFY(!isSameFile(file, other));
    QCOMPARE(isSameFile(other, path(QStringLiteral("OTHER.C"))), isWindows());
    QCOMPARE(isSameFile(path(QStringLiteral("missing.c")), path(QStringLiteral("MISSING.c"))),
             isWindows());
}

void TestPlatform::dependencyRulePaths_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("rule"); // empty: refused

    QTest::newRow("slashes") << "src/a b.txt" << QByteArray("out.c: \\\n  src/a\\ b.txt\n");
    QTest::newRow("drive letter") << "C:/fonts/a.ttf" << QByteArray("out.c: \\\n  C:/fonts/a.ttf\n");
    if (isWindows()) {
        QTest::newRow("backslashes") << "src\\sub\\a.c" << QByteArray("out.c: \\\n  src/sub/a.c\n");
        QTest::newRow("drive letter and backslashes")
            << "D:\\ui\\chars.txt" << QByteArray("out.c: \\\n  D:/ui/chars.txt\n");
        QTest::newRow("UNC name") << "\\\\server\\share\\a.txt"
                                  << QByteArray("out.c: \\\n  //server/share/a.txt\n");
    } else {
        QTest::newRow("a backslash in a name") << "src\\a.c" << QByteArray();
    }
    QTest::newRow("a colon past the drive letter") << "src/a:b.c" << QByteArray();
}

void TestPlatform::dependencyRulePaths()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, rule);
    QString problem;
    QCOMPARE(dependencyRule({ QStringLiteral("out.c") }, { input }, &problem), rule);
    QCOMPARE(problem.isEmpty(), !rule.isEmpty());
}

void TestPlatform::sourceTextFilePaths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");

    QTest::newRow("escaped comma") << "file=/fonts/a\\,b.ttf" << "/fonts/a,b.ttf";
    if (!isWindows()) {
        QTest::newRow("escaped backslashes")
            << "file=C:\\\\fonts\\\\a.ttf,size=12" << "C:\\fonts\\a.ttf";
    } else {
        QTest::newRow("drive letter") << "file=C:\\fonts\\a.ttf,size=12" << "C:\\fonts\\a.ttf";
        QTest::newRow("UNC name") << "file=\\\\server\\fonts\\a.ttf" << "\\\\server\\fonts\\a.ttf";
        QTest::newRow("escaped comma after a folder")
            << "file=D:\\fonts\\a\\,b.ttf" << "D:\\fonts\\a,b.ttf";
    }
}

// A file= value parses to the path, and the source text written from it parses to it again.
void TestPlatform::sourceTextFilePaths()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    FontSource source;
    QString error;
    QVERIFY2(parseFontSourceText(text, source, &error), qPrintable(error));
    QCOMPARE(source.file, file);
    FontSource again;
    QVERIFY2(parseFontSourceText(formatFontSourceText(source), again, &error), qPrintable(error));
    QCOMPARE(again.file, file);
}

// FreeType reads a font file whose folder and name are Chinese.
void TestPlatform::fontFileByChineseName()
{
    if (!QFile::exists(DejaVuFile))
        QSKIP("DejaVuSans.ttf is not installed");
    const QString copy = path(QStringLiteral("字体/中文名.ttf"));
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
    QVERIFY(QFile::copy(DejaVuFile, copy));
    const QVector<FileFace> faces = fileFaces(copy);
    QCOMPARE(faces.size(), 1);
    QCOMPARE(faces.first().family, QStringLiteral("DejaVu Sans"));
    QVERIFY(faceFamilyNames(copy, 0).contains(QStringLiteral("DejaVu Sans")));
}

// The file of an installed family, for the licence comment and the glyph names.
void TestPlatform::installedFamilyHasItsFile()
{
    if (!QFile::exists(DejaVuFile))
        QSKIP("DejaVuSans.ttf is not installed");
    QString file;
    int face = -1;
    QVERIFY(installedFontFile(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"), file, face));
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("DejaVuSans.ttf"));
    QCOMPARE(face, 0);
    QVERIFY(!installedFontFile(QStringLiteral("No Such Family 47"), QString(), file, face));
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
