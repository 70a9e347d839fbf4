// The four dialogs: their forms and documents, and what the coverage-mode and read-function
// dialogs hand back to the main window however they are closed.
#include "mainwindow.h"
#include "fixedtext.h"
#include "about.h"
#include "buttonstyle.h"
#include "extfun.h"
#include "notewin.h"
#include "setantiwin.h"
#include "coverage.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {

// The three ways out of a dialog: its "确定" button, the title bar's close button, Escape.
enum class Way { OkButton, CloseButton, Escape };

// Tests call this on a dialog that is already shown. Way::OkButton needs a child named "btn_ok";
// About and NoteWin have no push button, so only the other two ways suit them.
void closeBy(QWidget *dialog, Way way)
{
    switch (way) {
    case Way::OkButton:
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("btn_ok")), Qt::LeftButton);
        break;
    case Way::CloseButton:
        // For a visible dialog close() ends in reject(), as Escape does, so the two differ in the
        // route taken and not in the result code.
        dialog->close();
        break;
    case Way::Escape:
        // The key goes to the widget that has the focus, as a real key press would. A child that
        // does not use Escape lets it travel up to the dialog, which then rejects. With no focus
        // widget the dialog gets the key directly.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        break;
    }
}

void addWays()
{
    QTest::addColumn<Way>("way");
}

// The paragraphs of a document and the character format of each one's first fragment.
QStringList paragraphs(const QTextDocument *document)
{
    QStringList lines;
    // An empty paragraph yields an empty string instead of being skipped, so an index in this list
    // is also the paragraph number that formatOf() takes.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

// Only the first fragment is looked at, so a format change later in the paragraph goes unnoticed.
// Callers pass paragraphs that have text, since an empty one has no fragment to read.
QTextCharFormat formatOf(const QTextDocument *document, int paragraph)
{
    const QTextBlock block = document->findBlockByNumber(paragraph);
    return block.begin().fragment().charFormat();
}

// One expected child widget: its object name, its exact class and its rectangle relative to the
// dialog.
struct Geometry
{
    const char *name;
    const char *className;
    QRect rect;
};

// The list must name every direct child widget in the order of children(), which is creation order
// unless a widget is raised or lowered. A failed check returns from this helper only: the test is
// marked as failed, but the caller carries on.
void compareChildren(QWidget *dialog, const QVector<Geometry> &expected)
{
    QStringList order;
    for (QObject *object : dialog->children()) {
        // Layouts, actions and other plain objects are also children, but they have no geometry to
        // compare.
        if (object->isWidgetType())
            order << object->objectName();
    }
    QStringList names;
    for (const Geometry &g : expected)
        names << QString::fromLatin1(g.name);
    // Names are compared before any rectangle, so a missing, extra or reordered widget is reported
    // as such and not as a wrong geometry.
    QCOMPARE(order, names);
    for (const Geometry &g : expected) {
        auto *widget = dialog->findChild<QWidget *>(QString::fromLatin1(g.name));
        QVERIFY(widget);
        // The class must match exactly: a subclass with its own meta-object would fail here even
        // though findChild<QWidget *> accepts it.
        QCOMPARE(widget->metaObject()->className(), g.className);
        QCOMPARE(widget->geometry(), g.rect);
    }
}

// Marks every text with the context it was looked up in, as "context|source".
class ContextTranslator : public QTranslator
{
public:
    // Source texts are read as UTF-8 because most of them are Chinese. The disambiguation and the
    // plural count are ignored, so they leave no trace in the marked text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(source);
    }
    // A QTranslator that has loaded no file counts as empty, and installTranslator() returns false
    // for an empty one. Without this override the check in textsGoThroughTranslation() would fail.
    bool isEmpty() const override { return false; }
};

// Builds a dialog by class name with neutral start values. Any name not tested for gives an
// ExtFun, so a further dialog needs its own branch.
std::unique_ptr<QDialog> makeDialog(const QString &className)
{
    if (className == QLatin1String("About"))
        return std::make_unique<About>(nullptr);
    if (className == QLatin1String("NoteWin"))
        return std::make_unique<NoteWin>(nullptr);
    if (className == QLatin1String("SetAntiWin"))
        return std::make_unique<SetAntiWin>(nullptr, 0);
    return std::make_unique<ExtFun>(nullptr, QString(), QString());
}

} // namespace

// Lets Way travel through test data columns and QFETCH. The macro specializes a global Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot
    // of the same name, which then runs once per row.
    void about();
    void aboutLabels_data();
    void aboutLabels();
    void aboutLogoIsDrawn();
    void noteWin();
    void setAntiWinForm();
    void setAntiWinOpensAtMode_data();
    void setAntiWinOpensAtMode();
    void extFunForm();
    void fixedAndFreeSize_data();
    void fixedAndFreeSize();
    void escapeClosesReadOnlyDialogs_data();
    void escapeClosesReadOnlyDialogs();
    void textsGoThroughTranslation_data();
    void textsGoThroughTranslation();

    void coverageModeHandBack_data();
    void coverageModeHandBack();
    void readFunctionHandBack_data();
    void readFunctionHandBack();
    void windowKeepsShownMode_data();
    void windowKeepsShownMode();
    void windowKeepsEditedTexts_data();
    void windowKeepsEditedTexts();
    void placeholdersAreNeverStored();
    void unknownStoredModeOpensAtModeZero();
    void aboutOpensFreshEachTime();

    // Both run around every test and, in a test with data, around every single row, so no row sees
    // the folder or window of the one before.
    void init();
    void cleanup();

private:
    void openWindow(const QByteArray &settingsFile = QByteArray());

    // Declared before the window so that it is destroyed after it; cleanup() keeps the same order
    // explicitly.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void TestDialogs::init()
{
    // A new folder for each row keeps a config.ini written by one conversion from becoming the
    // stored settings of the next test.
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
}

void TestDialogs::cleanup()
{
    // The window goes first, while the folder it works in still exists. This also runs after a
    // failed check has left the test early.
    m_window.reset();
    m_folder.reset();
}

// The window reads ./config.ini of the test's own temporary folder.
void TestDialogs::openWindow(const QByteArray &settingsFile)
{
    // An empty argument writes no file, which gives a window with nothing stored. Otherwise the
    // file has to be in place before the window is built.
    if (!settingsFile.isEmpty())
        QVERIFY(writeAll(QStringLiteral("config.ini"), settingsFile));
    m_window = std::make_unique<MainWindow>();
    // Whatever the window passes to this sink is dropped; no test here looks at it.
    m_window->setMessageSink([](QMessageBox::Icon, const QString &, const QString &) {});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDialogs::about()
{
    About dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("About"));
    QCOMPARE(dialog.size(), QSize(533, 342));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Quorva字体工具"));
    // With no layout the rectangles are plain fixed values, so they can be compared without
    // showing the dialog first.
    QVERIFY(!dialog.layout());
    QVERIFY(dialog.findChildren<QPushButton *>().isEmpty());
    // The entries follow the order in which the labels are created, not their order down the page:
    // label_4 at y = 210 comes before label_2 at y = 110.
    compareChildren(&dialog,
        { { "label", "QLabel", QRect(240, 60, 251, 40) },
            { "label_4", "QLabel", QRect(240, 210, 281, 40) },
            { "label_3", "QLabel", QRect(240, 160, 251, 40) },
            { "label_2", "QLabel", QRect(240, 110, 251, 40) },
            { "label_aboutlogo", "QLabel", QRect(40, 80, 128, 128) },
            { "label_licence", "QLabel", QRect(240, 260, 251, 40) } });
}

// An empty family or a point size of 0 is an expectation too: the label must not have that font
// attribute set. For example, "version" has size 20 but no family, and the logo has neither.
void TestDialogs::aboutLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("styleSheet");

    QTest::newRow("title") << "label"
                           << "Quorva字体工具"
                           << "Courier New" << 20 << "color: rgb(0, 170, 0);";
    QTest::newRow("version") << "label_2"
                             << "版本：V0.1" << QString() << 20 << "color: rgb(255, 85, 0);";
    QTest::newRow("author") << "label_3" << QStringLiteral("作者：") + FixedText::authorName
                            << QString() << 20 << "color: rgb(0, 0, 255);";
    QTest::newRow("contact") << "label_4" << QStringLiteral("联系：") + FixedText::authorContact
                             << QString() << 20 << "color: rgb(85, 0, 0);";
    QTest::newRow("logo") << "label_aboutlogo" << QString() << QString() << 0
                          << "background-image: url(:/pic/logo.png);";
    QTest::newRow("licence") << "label_licence"
                             << "许可：MIT" << QString() << 20 << "color: rgb(85, 85, 85);";
}

void TestDialogs::aboutLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(QString, styleSheet);

    About dialog(nullptr);
    auto *label = dialog.findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->styleSheet(), styleSheet);
    QVERIFY(!label->wordWrap());
    const QFont font = label->font();
    // resolve() without arguments gives the mask of attributes set on the label or inherited from
    // its parents. Reading the mask tells a family that was set from an application default that
    // merely has the same name.
    QCOMPARE(bool(font.resolve() & QFont::FamilyResolved), !family.isEmpty());
    if (!family.isEmpty())
        QCOMPARE(font.family(), family);
    QCOMPARE(bool(font.resolve() & QFont::SizeResolved), pointSize != 0);
    if (pointSize)
        QCOMPARE(font.pointSize(), pointSize);
    // The texts must fit their fixed 251-pixel labels, which do not wrap.
    QVERIFY2(label->sizeHint().width() <= label->width(),
             qPrintable(QStringLiteral("%1 needs %2 px").arg(name).arg(label->sizeHint().width())));
}

// The logo fills its label once: the label shows the resource image pixel for pixel.
void TestDialogs::aboutLogoIsDrawn()
{
    About dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label_aboutlogo"));
    QVERIFY(label);
    // Both images are brought to the same format so that their pixel values can be compared
    // directly.
    const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage logo
        = QImage(QStringLiteral(":/pic/logo.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(logo.size(), QSize(128, 128));
    // A grab is measured in device pixels. At a scale factor of 2 it would be 256 by 256, so the
    // test also depends on running at a scale of 1.
    QCOMPARE(shown.size(), logo.size());
    for (const QPoint &at : { QPoint(64, 64), QPoint(10, 64), QPoint(100, 20), QPoint(30, 110) }) {
        // The sample points must be opaque in the logo. Through a transparent pixel the grab would
        // show the dialog's background, and the comparison below would say nothing about the
        // image.
        QCOMPARE(qAlpha(logo.pixel(at)), 255);
        QCOMPARE(shown.pixel(at), logo.pixel(at));
    }
}

void TestDialogs::noteWin()
{
    NoteWin dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("NoteWin"));
    QCOMPARE(dialog.size(), QSize(800, 600));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("使用说明"));
    QVERIFY(dialog.findChildren<QPushButton *>().isEmpty());

    auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), QStringLiteral("verticalLayout"));
    auto *notes = dialog.findChild<QTextBrowser *>(QStringLiteral("tb_note"));
    QVERIFY(notes);
    // The text browser is the only item in the layout, so it takes up all the space the dialog
    // gains; the resize check at the end relies on this.
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), notes);
    QCOMPARE(notes->font().pointSize(), 9);
    QVERIFY(notes->isReadOnly());

    // The parentheses around the expected list keep the preprocessor from splitting the macro's
    // arguments at the commas inside the braces.
    QCOMPARE(paragraphs(notes->document()),
        (QStringList { "工具使用说明：", "1、左侧输入待转换的文字，支持输入多国文字，支持抗锯齿。",
            "2、选择合适的字体和大小。", "3、设置字模的高度和偏移与抗锯齿，1表示无抗锯齿。",
            "4、设置编码格式，并输入字体名字。", "5、点击开始转换。",
            "6、保存文件或是直接复制代码到C文件。" }));
    const QTextCharFormat heading = formatOf(notes->document(), 0);
    QCOMPARE(heading.fontPointSize(), 12.0);
    QVERIFY(heading.fontWeight() > QFont::Normal);
    QCOMPARE(heading.foreground().color(), QColor(0xaa, 0x00, 0x7f));
    // Paragraph 0 is the heading, so paragraph 3 is the step numbered 3 and stands for the plain
    // steps.
    const QTextCharFormat step = formatOf(notes->document(), 3);
    QCOMPARE(step.fontPointSize(), 12.0);
    QCOMPARE(step.fontWeight(), int(QFont::Normal));
    // No foreground may be stored at all, which leaves the step in the default text colour; a
    // stored brush of that same colour would fail.
    QVERIFY(!step.hasProperty(QTextFormat::ForegroundBrush));

    // The notes follow the dialog's size.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize before = notes->size();
    dialog.resize(1000, 700);
    // Delivers any pending layout request now, so the size is read after the layout has settled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // From 800 by 600 to 1000 by 700 is 200 by 100 more. The margins stay the same, so the browser
    // must grow by exactly that amount.
    QCOMPARE(notes->size(), before + QSize(200, 100));
}

void TestDialogs::setAntiWinForm()
{
    SetAntiWin dialog(nullptr, 0);
    QCOMPARE(dialog.objectName(), QStringLiteral("SetAntiWin"));
    QCOMPARE(dialog.size(), QSize(571, 471));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("设置抗锯齿属性"));
    QCOMPARE(dialog.font().pointSize(), 12);
    compareChildren(&dialog,
        { { "combo_anti", "QComboBox", QRect(20, 10, 531, 31) },
            { "textBrowser", "QTextBrowser", QRect(20, 50, 531, 361) },
            { "btn_ok", "QPushButton", QRect(20, 420, 531, 41) } });

    auto *modes = dialog.findChild<QComboBox *>(QStringLiteral("combo_anti"));
    QStringList items;
    for (int i = 0; i < modes->count(); ++i)
        items << modes->itemText(i);
    QCOMPARE(items,
        (QStringList { "1、使用红绿蓝3色透明值的平均值（默认）", "2、使用红绿蓝3色透明值中的中间值",
            "3、使用红绿蓝3色透明值中的最大值", "4、使用红绿蓝3色透明值中，最大2个值的平均值" }));

    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btn_ok"));
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QCOMPARE(ok->styleSheet(), buttonStyleSheet(QStringLiteral("btn_ok")));
    // The comparison above would still hold if buttonStyleSheet() itself changed, since both sides
    // would change together. The fixed length makes such a change show up.
    QCOMPARE(ok->styleSheet().size(), 415);

    const QTextDocument *help
        = dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->document();
    QCOMPARE(paragraphs(help),
        (QStringList { "透明值说明，0代表全透明，FF代码不透明。", "透明值越大，画的点就越清晰。",
            "", "说明：", "1、使用红绿蓝3色透明值的平均值（默认）",
            "实际测试发现使用平均值生成的字体比较漂亮，一般用这个就好。", "",
            "2、使用红绿蓝3色透明值中的中间值", "中间值感觉和平均值差不多，一般不用。", "",
            "3、使用红绿蓝3色透明值中的最大值",
            "有部分字体生成的抗锯齿字模会比较模糊，如思源黑体，可以使用此项。", "",
            "4、使用红绿蓝3色透明值中，最大2个值的平均值", "介于中值和最大值之间。", "", "注：",
            "一般情况使用默认的就好，如果模糊，可以使用最大值。", "具体可生成字模对比。" }));
    QCOMPARE(formatOf(help, 0).foreground().color(), QColor(0xff, 0x55, 0x00));
    // Blank paragraphs count in these numbers. Paragraph 2 is empty, 3 is the "说明：" heading, 4 is
    // the title of the first mode and 5 is its explanation.
    QCOMPARE(formatOf(help, 3).fontPointSize(), 14.0);
    QCOMPARE(formatOf(help, 3).foreground().color(), QColor(0xaa, 0x00, 0x7f));
    QVERIFY(formatOf(help, 4).fontWeight() > QFont::Normal);
    QCOMPARE(formatOf(help, 5).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatOf(help, 5).fontPointSize(), 12.0);
}

// Indexes 0 to 3 exist, so 4 is the first value past the end. QComboBox uses -1 for "no item",
// which is what every value outside the list must turn into.
void TestDialogs::setAntiWinOpensAtMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("shown");

    QTest::newRow("average") << 0 << 0;
    QTest::newRow("median") << 1 << 1;
    QTest::newRow("maximum") << 2 << 2;
    QTest::newRow("top two") << 3 << 3;
    QTest::newRow("past the list") << 4 << -1;
    QTest::newRow("negative") << -1 << -1;
    QTest::newRow("far out") << 1000 << -1;
}

// A mode the list does not hold shows no item, and the dialog reports -1 until one is picked.
void TestDialogs::setAntiWinOpensAtMode()
{
    QFETCH(int, mode);
    QFETCH(int, shown);

    // The dialog does not replace a bad mode by itself. The window does that before opening it, as
    // unknownStoredModeOpensAtModeZero() checks.
    SetAntiWin dialog(nullptr, mode);
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("combo_anti"))->currentIndex(), shown);
    QCOMPARE(dialog.selection(), shown);
}

void TestDialogs::extFunForm()
{
    ExtFun dialog(nullptr, QString(), QString());
    QCOMPARE(dialog.objectName(), QStringLiteral("ExtFun"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("设置外部字体驱动函数"));
    compareChildren(&dialog,
        { { "edit_inc", "QLineEdit", QRect(122, 30, 451, 31) },
            { "edit_fun", "QLineEdit", QRect(125, 80, 446, 31) },
            { "label", "QLabel", QRect(40, 30, 81, 31) },
            { "label_2", "QLabel", QRect(40, 80, 85, 31) },
            { "btn_ok", "QPushButton", QRect(200, 130, 201, 41) } });

    auto *inc = dialog.findChild<QLineEdit *>(QStringLiteral("edit_inc"));
    auto *fun = dialog.findChild<QLineEdit *>(QStringLiteral("edit_fun"));
    // A placeholder is display only: text() stays empty while it shows, which is why the dialog
    // can give examples without handing them back.
    QCOMPARE(inc->placeholderText(), QStringLiteral("#include \"w25q64.h\""));
    QCOMPARE(fun->placeholderText(), QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size);"));
    QVERIFY(inc->text().isEmpty());
    QVERIFY(fun->text().isEmpty());
    // An input mask would restrict what can be typed, and the edit has to accept any line of code.
    QVERIFY(fun->inputMask().isEmpty());
    for (QLineEdit *edit : { inc, fun })
        QCOMPARE(edit->font().family(), QStringLiteral("Courier New"));

    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    auto *label2 = dialog.findChild<QLabel *>(QStringLiteral("label_2"));
    QCOMPARE(label->text(), QStringLiteral("头文件："));
    QCOMPARE(label2->text(), QStringLiteral("驱动函数："));
    for (QLabel *l : { label, label2 })
        QCOMPARE(l->font().pointSize(), 12);

    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btn_ok"));
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QCOMPARE(ok->styleSheet(), buttonStyleSheet(QStringLiteral("btn_ok")));
    // The mask shows that the weight was set on purpose, so the bold check below does not depend
    // on the application's default font.
    QVERIFY(ok->font().resolve() & QFont::WeightResolved);
    QVERIFY(ok->font().bold());
    QVERIFY(!ok->font().italic());
}

// The read-function dialog cannot be resized; the coverage-mode dialog can, and its controls
// keep their places.
void TestDialogs::fixedAndFreeSize_data()
{
    QTest::addColumn<bool>("fixed");

    QTest::newRow("ExtFun") << true;
    QTest::newRow("SetAntiWin") << false;
}

void TestDialogs::fixedAndFreeSize()
{
    // The flag picks the dialog as well as the expected behaviour: true builds ExtFun, false
    // builds SetAntiWin.
    QFETCH(bool, fixed);

    std::unique_ptr<QDialog> dialog;
    if (fixed)
        dialog = std::make_unique<ExtFun>(nullptr, QString(), QString());
    else
        dialog = std::make_unique<SetAntiWin>(nullptr, 0);
    const QSize initial = dialog->size();
    const QRect okPlace = dialog->findChild<QPushButton *>(QStringLiteral("btn_ok"))->geometry();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->resize(initial + QSize(200, 150));
    // resize() is held within the minimum and maximum size. SetAntiWin goes from 571 by 471 to 771
    // by 621, while ExtFun must stay at its initial size.
    QCOMPARE(dialog->size(), fixed ? initial : initial + QSize(200, 150));
    // Equal minimum and maximum sizes are what makes a window fixed, so this checks the cause and
    // the line above checks the effect.
    QCOMPARE(dialog->minimumSize() == dialog->maximumSize(), fixed);
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("btn_ok"))->geometry(), okPlace);
}

void TestDialogs::escapeClosesReadOnlyDialogs_data()
{
    QTest::addColumn<bool>("notes");

    QTest::newRow("About") << false;
    QTest::newRow("NoteWin") << true;
}

void TestDialogs::escapeClosesReadOnlyDialogs()
{
    QFETCH(bool, notes);

    std::unique_ptr<QDialog> dialog;
    if (notes)
        dialog = std::make_unique<NoteWin>(nullptr);
    else
        dialog = std::make_unique<About>(nullptr);
    // The closer must exist before exec(), which does not return until the dialog has been closed.
    ModalCloser closer([](QWidget *modal) { closeBy(modal, Way::Escape); });
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
    // The row's tag doubles as the expected name, so the rows must be called exactly "About" and
    // "NoteWin". The check also proves that the closer met the dialog.
    QCOMPARE(closer.seen, QString::fromUtf8(QTest::currentDataTag()));
}

void TestDialogs::textsGoThroughTranslation_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("name"); // empty: the dialog itself
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected"); // a document is checked by its start only

    // Dialog and object names are ASCII, while the expected text is converted from a UTF-8
    // literal, so Chinese texts can be written directly in the rows.
    const auto row = [](const char *tag, const char *dialog, const char *name, const char *property,
                         const QString &expected) {
        QTest::newRow(tag) << QString::fromLatin1(dialog) << QString::fromLatin1(name)
                           << QByteArray(property) << expected;
    };
    row("About title", "About", "", "windowTitle", "About|Quorva字体工具");
    row("About label", "About", "label", "text", "About|Quorva字体工具");
    row("About version", "About", "label_2", "text", "About|版本：V0.1");
    row("About author", "About", "label_3", "text", "About|作者：" + FixedText::authorName);
    row("About contact", "About", "label_4", "text", "About|联系：" + FixedText::authorContact);
    row("About licence", "About", "label_licence", "text", "About|许可：MIT");
    row("NoteWin title", "NoteWin", "", "windowTitle", "NoteWin|使用说明");
    // An expected value that ends in "|" makes the test compare the beginning only, which avoids
    // repeating the whole document here.
    row("NoteWin notes", "NoteWin", "tb_note", "plainText", "NoteWin|");
    row("SetAntiWin title", "SetAntiWin", "", "windowTitle", "SetAntiWin|设置抗锯齿属性");
    row("SetAntiWin mode", "SetAntiWin", "combo_anti", "currentText",
        "SetAntiWin|1、使用红绿蓝3色透明值的平均值（默认）");
    row("SetAntiWin help", "SetAntiWin", "textBrowser", "plainText", "SetAntiWin|");
    row("SetAntiWin ok", "SetAntiWin", "btn_ok", "text", "SetAntiWin|确定");
    row("ExtFun title", "ExtFun", "", "windowTitle", "ExtFun|设置外部字体驱动函数");
    row("ExtFun header example", "ExtFun", "edit_inc", "placeholderText",
        "ExtFun|#include \"w25q64.h\"");
    row("ExtFun driver example", "ExtFun", "edit_fun", "placeholderText",
        "ExtFun|memcpy(g_font_buf,pFontAddr+offset,size);");
    row("ExtFun header label", "ExtFun", "label", "text", "ExtFun|头文件：");
    row("ExtFun driver label", "ExtFun", "label_2", "text", "ExtFun|驱动函数：");
    row("ExtFun ok", "ExtFun", "btn_ok", "text", "ExtFun|确定");
}

// Every visible text is looked up with the dialog's class as context.
void TestDialogs::textsGoThroughTranslation()
{
    QFETCH(QString, dialog);
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);

    // Installed before the dialog is built, so that texts looked up during construction are
    // marked. Being declared first, it is also destroyed after the dialog, and its destructor
    // uninstalls it before the next row.
    ContextTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const std::unique_ptr<QDialog> window = makeDialog(dialog);
    // findChild() searches below the window and never returns the window itself, so an empty name
    // is handled separately.
    QObject *object = name.isEmpty() ? window.get() : window->findChild<QObject *>(name);
    QVERIFY(object);
    // An unknown property gives an invalid QVariant and so an empty string, which matches none of
    // the expected values. A mistyped property name therefore fails instead of passing.
    const QString value = object->property(property.constData()).toString();
    if (expected.endsWith(QLatin1Char('|')))
        QVERIFY2(value.startsWith(expected), qPrintable(value.left(40)));
    else
        QCOMPARE(value, expected);
}

void TestDialogs::coverageModeHandBack_data()
{
    addWays();
    QTest::newRow("确定") << Way::OkButton;
    QTest::newRow("close button") << Way::CloseButton;
    QTest::newRow("Escape") << Way::Escape;
}

// There is no cancel: the mode picked is what the dialog reports, however it was closed.
void TestDialogs::coverageModeHandBack()
{
    QFETCH(Way, way);

    // Opens at 1 and picks 3, so a dialog that reported its starting mode, or reset to the first
    // item, would be noticed.
    SetAntiWin dialog(nullptr, 1);
    ModalCloser closer([way](QWidget *modal) {
        modal->findChild<QComboBox *>(QStringLiteral("combo_anti"))->setCurrentIndex(3);
        closeBy(modal, way);
    });
    dialog.exec();
    QCOMPARE(closer.seen, QStringLiteral("SetAntiWin"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.selection(), 3);
}

void TestDialogs::readFunctionHandBack_data()
{
    addWays();
    QTest::newRow("确定") << Way::OkButton;
    QTest::newRow("close button") << Way::CloseButton;
    QTest::newRow("Escape") << Way::Escape;
}

// The edits are handed back as they stand, however the dialog was closed.
void TestDialogs::readFunctionHandBack()
{
    QFETCH(Way, way);

    ExtFun dialog(nullptr, QStringLiteral("#include \"flash.h\""), QString());
    QCOMPARE(dialog.incText(), QStringLiteral("#include \"flash.h\""));
    QCOMPARE(dialog.funText(), QString());
    ModalCloser closer([way](QWidget *modal) {
        // The spaces at both ends are deliberate: the text must come back untrimmed. The other
        // edit is left alone to show that an untouched text is handed back as well.
        QTest::keyClicks(modal->findChild<QLineEdit *>(QStringLiteral("edit_fun")),
            QStringLiteral(" read(buf, n); "));
        closeBy(modal, way);
    });
    dialog.exec();
    QCOMPARE(closer.seen, QStringLiteral("ExtFun"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.incText(), QStringLiteral("#include \"flash.h\""));
    QCOMPARE(dialog.funText(), QStringLiteral(" read(buf, n); "));
}

void TestDialogs::windowKeepsShownMode_data()
{
    QTest::addColumn<Way>("way");
    // The untouched row shows that closing without a choice keeps the stored mode and does not
    // fall back to 0.
    QTest::addColumn<int>("pick"); // -1: leave the list as it opened

    QTest::newRow("pick maximum, 确定") << Way::OkButton << 2;
    QTest::newRow("pick maximum, close button") << Way::CloseButton << 2;
    QTest::newRow("pick top two, Escape") << Way::Escape << 3;
    QTest::newRow("untouched, close button") << Way::CloseButton << -1;
}

// The mode shown when the dialog closes becomes the window's mode and the coverage function of
// the next conversion; nothing is written until that conversion.
void TestDialogs::windowKeepsShownMode()
{
    QFETCH(Way, way);
    QFETCH(int, pick);

    openWindow("{\"FunSel\": 1}");
    QCOMPARE(m_window->coverageMode(), 1);
    // The window has already taken its mode from the file. Deleting it now means that any
    // config.ini found later was written by the window after this point.
    QFile::remove(QStringLiteral("config.ini"));

    // With pick at -1 the stored mode 1 is expected; with pick at 2 the result is 2.
    const int expected = pick < 0 ? 1 : pick;
    // No list index is ever -2, and "no item" is -1, so this value would reveal that the closer
    // never ran.
    int opened = -2;
    ModalCloser closer([&](QWidget *modal) {
        auto *modes = modal->findChild<QComboBox *>(QStringLiteral("combo_anti"));
        opened = modes->currentIndex();
        if (pick >= 0)
            modes->setCurrentIndex(pick);
        closeBy(modal, way);
    });
    // The slot has to run the dialog to its end before trigger() returns, because the checks below
    // read the result at once.
    m_window->findChild<QAction *>(QStringLiteral("action_anti"))->trigger();
    QCOMPARE(closer.seen, QStringLiteral("SetAntiWin"));
    QCOMPARE(opened, 1);
    QCOMPARE(m_window->coverageMode(), expected);
    QCOMPARE(m_window->settings().FunSel, expected);
    // Ties the mode number to the function used: the entry of coverageTable at that index must be
    // the one in the request, so the order of the list and of the table must agree.
    QVERIFY(m_window->conversionRequest().coverage == coverageTable[expected]);
    QVERIFY(!QFile::exists(QStringLiteral("config.ini")));

    m_window->findChild<QPlainTextEdit *>(QStringLiteral("pte_input"))->setPlainText("A");
    m_window->findChild<QPushButton *>(QStringLiteral("btn_convert"))->click();
    // The file is opened straight after click() returns, so the conversion must have written the
    // settings by then.
    QFile file(QStringLiteral("config.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The fallback of -1 covers a missing or non-numeric FunSel, and it can never equal the
    // expected mode, which is 1, 2 or 3.
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value("FunSel").toInt(-1), expected);
}

void TestDialogs::windowKeepsEditedTexts_data()
{
    addWays();
    QTest::newRow("确定") << Way::OkButton;
    QTest::newRow("close button") << Way::CloseButton;
    QTest::newRow("Escape") << Way::Escape;
}

// The stored texts open in the edits; the edits as they stand when the dialog closes replace
// them, emptied ones included.
void TestDialogs::windowKeepsEditedTexts()
{
    QFETCH(Way, way);

    // The quotes are escaped twice, once for C++ and once for JSON, so the stored text comes out
    // as #include "old.h".
    openWindow("{\"IncText\": \"#include \\\"old.h\\\"\", \"FunText\": \"old();\"}");
    QFile::remove(QStringLiteral("config.ini"));
    QStringList opened;
    ModalCloser closer([&](QWidget *modal) {
        auto *inc = modal->findChild<QLineEdit *>(QStringLiteral("edit_inc"));
        auto *fun = modal->findChild<QLineEdit *>(QStringLiteral("edit_fun"));
        opened << inc->text() << fun->text();
        // One edit is replaced and the other only emptied, which covers both cases: new text is
        // stored, and an empty text overwrites "old();" instead of leaving it in place.
        inc->clear();
        QTest::keyClicks(inc, QStringLiteral("#include <new.h>"));
        fun->clear();
        closeBy(modal, way);
    });
    m_window->findChild<QAction *>(QStringLiteral("action_extFun"))->trigger();
    QCOMPARE(closer.seen, QStringLiteral("ExtFun"));
    // The texts are collected in the callback and compared here, after the dialog has closed.
    QCOMPARE(opened, (QStringList { "#include \"old.h\"", "old();" }));
    QCOMPARE(m_window->settings().IncText, QStringLiteral("#include <new.h>"));
    QCOMPARE(m_window->settings().FunText, QString());
    QVERIFY(!QFile::exists(QStringLiteral("config.ini")));
}

// With nothing stored both edits open empty, showing the greyed examples, and "确定" stores
// two empty texts.
void TestDialogs::placeholdersAreNeverStored()
{
    openWindow();
    bool showedExamples = false;
    ModalCloser closer([&](QWidget *modal) {
        auto *inc = modal->findChild<QLineEdit *>(QStringLiteral("edit_inc"));
        auto *fun = modal->findChild<QLineEdit *>(QStringLiteral("edit_fun"));
        // Both halves are needed: empty texts alone would not show that there was an example on
        // display which could have been stored by mistake.
        showedExamples = inc->text().isEmpty() && !inc->placeholderText().isEmpty()
            && fun->text().isEmpty() && !fun->placeholderText().isEmpty();
        closeBy(modal, Way::OkButton);
    });
    m_window->findChild<QAction *>(QStringLiteral("action_extFun"))->trigger();
    QCOMPARE(closer.seen, QStringLiteral("ExtFun"));
    QVERIFY(showedExamples);
    QCOMPARE(m_window->settings().IncText, QString());
    QCOMPARE(m_window->settings().FunText, QString());
}

// A hand-edited mode the table does not hold is taken as mode 0, so the dialog opens at the
// first item and the table is never indexed outside its four entries.
void TestDialogs::unknownStoredModeOpensAtModeZero()
{
    openWindow("{\"FunSel\": 7}");
    // The value is already corrected before any dialog opens, so a conversion started straight
    // away uses the first function too.
    QCOMPARE(m_window->coverageMode(), 0);
    QVERIFY(m_window->conversionRequest().coverage == coverageAverage);
    int opened = -2;
    ModalCloser closer([&](QWidget *modal) {
        opened = modal->findChild<QComboBox *>(QStringLiteral("combo_anti"))->currentIndex();
        closeBy(modal, Way::Escape);
    });
    m_window->findChild<QAction *>(QStringLiteral("action_anti"))->trigger();
    // Given 7 directly, the dialog would show no item and report -1. An index of 0 proves that it
    // received the window's corrected mode.
    QCOMPARE(opened, 0);
    QCOMPARE(m_window->coverageMode(), 0);
}

// Each opening builds a fresh dialog at its initial size.
void TestDialogs::aboutOpensFreshEachTime()
{
    openWindow();
    QAction *about = m_window->findChild<QAction *>(QStringLiteral("action_about"));
    QList<QSize> sizes;
    for (int i = 0; i < 2; ++i) {
        // Each opening gets its own closer, so its record of the dialog seen belongs to that round
        // alone.
        ModalCloser closer([&](QWidget *modal) {
            sizes << modal->size();
            QCOMPARE(modal->parentWidget(), m_window.get());
            // Leaves the dialog at a different size. If the window kept and reused it, the second
            // recorded size would be 900 by 700 instead of 533 by 342.
            modal->resize(900, 700);
            closeBy(modal, Way::Escape);
        });
        about->trigger();
        QCOMPARE(closer.seen, QStringLiteral("About"));
    }
    QCOMPARE(sizes, (QList<QSize> { QSize(533, 342), QSize(533, 342) }));
    // No About may remain as a child of the window, or every opening would add another one that
    // lives as long as the window.
    QVERIFY(m_window->findChildren<About *>().isEmpty());
}

// Supplies main() with a QApplication, which has to exist before any of the widgets above can be
// created.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
