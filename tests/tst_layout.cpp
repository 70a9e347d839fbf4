// The main window's form: widget tree, texts, fonts, fixed geometry, menus, icons, the button
// style, the splitter's stretch, and every button and action reaching its slot by name. ctest runs
// it at 96 DPI and again at the text DPIs of scaled desktops, where the geometry of every form
// grows with the texts.
#include "mainwindow.h"
#include "about.h"
#include "buttonstyle.h"
#include "extfun.h"
#include "fontsourceswin.h"
#include "glypheditwin.h"
#include "formscale.h"
#include "notewin.h"
#include "previewwin.h"
#include "setantiwin.h"
#include "testsupport.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {

// Marks every text with the context it was looked up in, as "context|source".
class ContextTranslator : public QTranslator
{
public:
    // Since the context is part of the result, a text looked up under another class name, or not
    // looked up at all, differs from what textsGoThroughTranslation() expects.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(source);
    }
    // No translation file is loaded, so the base class would report this translator as empty, and
    // installTranslator() returns false for an empty one.
    bool isEmpty() const override { return false; }
};

// The logical DPI of this run (QT_FONT_DPI on the offscreen platform).
int runDpi()
{
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
}

// A length or place given for 96 DPI, at this run's DPI: times DPI / 96, rounded half up; of a
// rectangle its edges, so that rectangles that touch at 96 DPI still touch.
int atRunDpi(int length)
{
    // Doubling both sides keeps the half in whole numbers: 25 at 144 DPI is (25 * 144 * 2 + 96) /
    // 192 = 7296 / 192 = 38, for an exact 37.5. The lengths must be zero or more, because the
    // division drops the fraction toward zero.
    return int((qint64(length) * runDpi() * 2 + 96) / 192);
}

QSize atRunDpi(const QSize &size)
{
    return QSize(atRunDpi(size.width()), atRunDpi(size.height()));
}

QRect atRunDpi(const QRect &rect)
{
    // QRect::right() is the last pixel inside, so 1 is added to get the edge, the edge is scaled,
    // and 1 is taken off again. Example at 144 DPI: label_fontH ends at 131 + 86 = 217, where
    // spin_fontH begins; both edges become 326 (325.5 rounded up), so no gap and no overlap
    // appears.
    return QRect(QPoint(atRunDpi(rect.left()), atRunDpi(rect.top())),
        QPoint(atRunDpi(rect.right() + 1) - 1, atRunDpi(rect.bottom() + 1) - 1));
}

// At 96 DPI the texts also fit at their sizes at 100 DPI (an X server without a DPI setting
// reports 100), room for fonts that round their sizes differently.
constexpr int LargerDpi = 100;

// The widest line of a text and its height in a font, the larger of the run's DPI and LargerDpi.
QSize textSize(const QFont &font, const QString &text)
{
    QFont larger = font;
    // A font set in pixels reports a point size of -1 and is measured as it is. A 12-point font is
    // 16 pixels high at 96 DPI and 12 * 100 / 72 = 16.7, so 17 pixels, at 100. In a run above 100
    // DPI the font itself is the larger of the two.
    if (font.pointSizeF() > 0)
        larger.setPixelSize(qRound(font.pointSizeF() * LargerDpi / 72));
    QSize size;
    for (const QFont &f : { font, larger }) {
        const QFontMetrics metrics(f);
        // The width is that of the widest line and the height that of a single line. An empty text
        // still splits into one empty line, so it gives width 0 and the font's height.
        for (const QString &line : text.split(QLatin1Char('\n')))
            size = size.expandedTo(QSize(metrics.horizontalAdvance(line), metrics.height()));
    }
    return size;
}

// Where a line edit draws its text: inside its frame and text margins, 2 pixels in on each side.
QRect lineEditTextRect(QLineEdit *edit)
{
    // The option that QLineEdit fills for its own painting is protected, so it is rebuilt here
    // from the public state. A line edit without a frame has to pass line width 0, or the style
    // would take off a border that is not drawn.
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.lineWidth = edit->hasFrame()
        ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit)
        : 0;
    panel.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins();
    return edit->style()
        ->subElementRect(QStyle::SE_LineEditContents, &panel, edit)
        .adjusted(margins.left() + 2, margins.top(), -margins.right() - 2, -margins.bottom());
}

// What a window's own fit to its screen (keepOnScreen) does when it is shown, with a screen the
// test gives instead of the offscreen platform's stand-in, which the window's own fit passes by.
class FitOnShow : public QObject
{
public:
    // The window becomes the parent, so the filter is deleted along with it and eventFilter() can
    // recognise it through parent(). It must be made before show(), or the event it waits for has
    // passed.
    FitOnShow(QWidget *window, const QRect &available)
        : QObject(window)
        , m_available(available)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends the Show event before the window appears on the screen, so the new size and
        // place hold from the start. Returning false lets the window handle the event as well.
        if (event->type() == QEvent::Show && watched == parent())
            fitWindowToScreen(static_cast<QWidget *>(watched), m_available);
        return false;
    }

private:
    QRect m_available;
};

// Where a control draws its text, and the size of the largest text it has to show there; an
// empty rectangle for a widget that shows no text of its own.
struct TextPlace
{
    // A null rectangle tells textsFitTheirControls() to pass the widget by.
    QRect rect;
    QSize text;
};

// The kinds of control are tried one after the other. For each, the area left for text is worked
// out from the contents or from the style, and the text is measured in the widget's own font. A
// widget of none of these kinds, such as a QPlainTextEdit, falls through with a null rectangle.
TextPlace textPlace(QWidget *widget)
{
    TextPlace place;
    const QFont font = widget->font();
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A label that wraps has no fixed width for its text, and an empty one such as label_img
        // has nothing to fit.
        if (label->text().isEmpty() || label->wordWrap())
            return place;
        const int margin = label->margin();
        // contentsRect() already leaves out the frame, but not the label's margin, which has to
        // come off on all four sides.
        place.rect = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        place.text = textSize(font, label->text());
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // A check box shares its text with the indicator beside it, so it needs a different style
        // element from a push button. Asking for the push button's contents would count the
        // indicator's room as room for text.
        const bool check = qobject_cast<QCheckBox *>(button);
        place.rect = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        place.text = textSize(font, button->text());
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        // The edit field leaves out the drop-down arrow. The text that has to fit is the largest
        // of all items and not just the current one, since the user can choose any of them.
        place.rect = combo->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i)
            place.text = place.text.expandedTo(textSize(font, combo->itemText(i)));
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        // Its editor is a line edit of its own; the widest value is one end of the range.
        auto *editor = spin->findChild<QLineEdit *>();
        // The editor is a child widget that lies beside the up and down buttons, so its rectangle
        // already leaves them out.
        if (!editor)
            return place;
        place.rect = lineEditTextRect(editor);
        // Both ends are measured because the larger number is not always the longer text: in the
        // range -99 to 99 the minimum has the extra sign.
        for (const int value : { spin->minimum(), spin->maximum() })
            place.text = place.text.expandedTo(textSize(font,
                spin->prefix() + QString::number(value) + spin->suffix()));
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        if (qobject_cast<QAbstractSpinBox *>(edit->parentWidget())
            || qobject_cast<QComboBox *>(edit->parentWidget()))
            return place; // measured as a part of its box
        place.rect = lineEditTextRect(edit);
        // Either the text or the placeholder is shown at one time, so the room must be enough for
        // the larger of them in both directions.
        place.text = textSize(font, edit->text()).expandedTo(
            textSize(font, edit->placeholderText()));
    }
    return place;
}

bool isInputControl(QWidget *widget)
{
    // QAbstractScrollArea brings in the plain text boxes and text browsers. Labels are left out,
    // because this is the test for what a label must not cover; formsFitTheScreen() adds them
    // itself.
    return qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
        || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QLineEdit *>(widget)
        || qobject_cast<QAbstractScrollArea *>(widget);
}

// A glyph editor on a blank cell of width x rows at bpp.
QWidget *glyphEditor(QWidget *parent, int width, int rows, int bpp)
{
    GlyphEditWin::Setup setup;
    setup.drawn.character = QChar(0x4e2d);
    setup.drawn.advance = width;
    setup.drawn.rows = rows;
    setup.drawn.bpp = bpp;
    // One byte per pixel, all at level 0, so the size has to be width times rows. The baseline
    // below is three quarters down in whole numbers: 12 rows give 9, 40 rows give 30.
    setup.drawn.levels = QByteArray(width * rows, '\0');
    setup.drawn.baseline = rows * 3 / 4;
    return new GlyphEditWin(parent, setup);
}

} // namespace

// Qt Test calls init() and cleanup() around each data row as well as around each test without
// rows. A row therefore starts with its own folder and window and cannot see what an earlier row
// typed, resized or saved. One TestLayout object serves the whole run, which is why the members
// have to be renewed there.
class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runsAtTheDpiAskedFor();
    void window();
    void widgetTree_data();
    void widgetTree();
    void creationOrder_data();
    void creationOrder();
    void texts_data();
    void texts();
    void textsGoThroughTranslation_data();
    void textsGoThroughTranslation();
    void fontsAndStyles_data();
    void fontsAndStyles();
    void minimumSizes_data();
    void minimumSizes();
    void settingsAreaGeometry_data();
    void settingsAreaGeometry();
    void spinRanges_data();
    void spinRanges();
    void comboItems_data();
    void comboItems();
    void menus_data();
    void menus();
    void actionIcons_data();
    void actionIcons();
    void buttonTemplateText();
    void buttonTemplateLength_data();
    void buttonTemplateLength();
    void buttonTemplateAtDpi_data();
    void buttonTemplateAtDpi();
    void buttonsWearTheTemplate();
    void splitterStretch_data();
    void splitterStretch();
    void reachesSlotByName_data();
    void reachesSlotByName();
    void textsFitTheirControls_data();
    void textsFitTheirControls();
    void dialogGeometry_data();
    void dialogGeometry();
    void progressDialogShowsItsTitle();
    void formsFitTheScreen_data();
    void formsFitTheScreen();
    void settingsToolTips_data();
    void settingsToolTips();

private:
    // Declared before the window, so that the destructor, which goes backwards, also lets the
    // window go first if cleanup() has not run.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    QVector<CapturedMessage> m_messages;
};

// Qt Test makes fonts without a device and the style's lengths 96-DPI ones whatever the screen
// says; the window runs without that, and so does this test.
void TestLayout::initTestCase()
{
    // This runs once, before the first init(), so the attribute is off by the time the first
    // window is built.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
}

// The window reads and writes ./config.ini, so each test runs in a fresh empty folder.
void TestLayout::init()
{
    // The folder has to be in place before the window is built; a window made first would read the
    // settings of wherever the test was started.
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_window = std::make_unique<MainWindow>();
    m_messages.clear();
    captureMessages(*m_window, m_messages);
}

void TestLayout::cleanup()
{
    // The reverse of init(): the window goes before the folder that holds its config.ini.
    m_window.reset();
    m_folder.reset();
}

// Each ctest entry sets QT_FONT_DPI; the screen has to report it, or the run tests 96 DPI again.
void TestLayout::runsAtTheDpiAskedFor()
{
    const QByteArray asked = qgetenv("QT_FONT_DPI");
    if (asked.isEmpty())
        QSKIP("QT_FONT_DPI is not set");
    QCOMPARE(runDpi(), asked.toInt());
    // 72 points are one inch, so a 72-point font is as many pixels high as the DPI: at 144 DPI, 72
    // * 144 / 72 = 144. This shows that fonts follow the setting too, and not only the value the
    // screen reports.
    QCOMPARE(QFontInfo(QFont(m_window->font().family(), 72)).pixelSize(), asked.toInt());
}

void TestLayout::window()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
    // At 144 DPI this is 1652 x 1080, since 1101 * 1.5 = 1651.5 rounds up.
    QCOMPARE(m_window->size(), atRunDpi(QSize(1101, 720)));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Quorva字体生成器 V0.1"));
    QVERIFY(m_window->findChildren<QStatusBar *>().isEmpty());
    QVERIFY(m_window->findChildren<QToolBar *>().isEmpty());
    QVERIFY(m_window->windowIcon().isNull());
    QCOMPARE(m_window->centralWidget(), child<QWidget>(m_window.get(), "centralWidget"));
    QCOMPARE(m_window->menuBar(), child<QMenuBar>(m_window.get(), "menuBar"));
}

void TestLayout::widgetTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");

    const auto row = [](const char *name, const char *className, const char *parent) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className)
                            << QString::fromLatin1(parent);
    };
    // A widget placed in a layout is a child of the widget that has the layout, while a layout
    // nested in another is a child of the outer layout. That is why btn_font belongs to
    // layoutWidget, but horizontalLayout, in the same pane, to verticalLayout.
    row("centralWidget", "QWidget", "MainWindow");
    row("verticalLayout_3", "QVBoxLayout", "centralWidget");
    row("splitter", "QSplitter", "centralWidget");
    row("layoutWidget", "QWidget", "splitter");
    row("verticalLayout", "QVBoxLayout", "layoutWidget");
    row("label", "QLabel", "layoutWidget");
    row("pte_input", "QPlainTextEdit", "layoutWidget");
    row("horizontalLayout", "QHBoxLayout", "verticalLayout");
    row("btn_font", "QPushButton", "layoutWidget");
    row("btn_clrText", "QPushButton", "layoutWidget");
    row("horizontalLayout_2", "QHBoxLayout", "verticalLayout");
    row("btn_delRepeat", "QPushButton", "layoutWidget");
    row("btn_delAscii", "QPushButton", "layoutWidget");
    row("horizontalLayout_4", "QHBoxLayout", "verticalLayout");
    row("btn_comHz", "QPushButton", "layoutWidget");
    row("btn_allHz", "QPushButton", "layoutWidget");
    row("layoutWidget1", "QWidget", "splitter");
    row("verticalLayout_2", "QVBoxLayout", "layoutWidget1");
    row("label_2", "QLabel", "layoutWidget1");
    row("tb_output", "QPlainTextEdit", "layoutWidget1");
    row("widget_img", "QWidget", "layoutWidget1");
    row("label_img", "QLabel", "widget_img");
    row("check_ascii", "QCheckBox", "widget_img");
    row("combo_bpp", "QComboBox", "widget_img");
    row("label_bpp", "QLabel", "widget_img");
    row("lineEdit_fontName", "QLineEdit", "widget_img");
    row("label_fontName", "QLabel", "widget_img");
    row("spin_fontH", "QSpinBox", "widget_img");
    row("label_fontH", "QLabel", "widget_img");
    row("label_vh", "QLabel", "widget_img");
    row("spin_vh", "QSpinBox", "widget_img");
    row("label_coding", "QLabel", "widget_img");
    row("combo_coding", "QComboBox", "widget_img");
    row("combo_type", "QComboBox", "widget_img");
    row("label_type", "QLabel", "widget_img");
    row("horizontalLayout_3", "QHBoxLayout", "verticalLayout_2");
    row("btn_save", "QPushButton", "layoutWidget1");
    row("btn_copy", "QPushButton", "layoutWidget1");
    row("btn_convert", "QPushButton", "layoutWidget1");
    row("menuBar", "QMenuBar", "MainWindow");
    row("menu_file", "QMenu", "menuBar");
    row("menu_set", "QMenu", "menuBar");
    row("menu_help", "QMenu", "menuBar");
    for (const char *action : { "action_note", "action_save", "action_exit", "action_about",
             "action_outfont", "action_extFun", "action_anti", "action_preview",
             "action_loadFontFile", "action_fontSources", "action_glyphEdit" })
        row(action, "QAction", "MainWindow");
}

void TestLayout::widgetTree()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);

    // The search goes through all levels below the window, so a size of 1 also proves that the
    // name is not used twice. The class name is compared exactly: a subclass in the same place
    // would fail.
    const QList<QObject *> found = m_window->findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
    QVERIFY(found.first()->parent());
    QCOMPARE(found.first()->parent()->objectName(), parentName);
}

// Children of one parent are created, stacked and focused in this order.
void TestLayout::creationOrder_data()
{
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("window's actions")
        << "MainWindow"
        << QStringList { "action_note", "action_save", "action_exit", "action_about",
               "action_outfont", "action_extFun", "action_anti" };
    QTest::newRow("left pane") << "layoutWidget"
                               << QStringList { "label", "pte_input", "btn_font", "btn_clrText",
                                      "btn_delRepeat", "btn_delAscii", "btn_comHz", "btn_allHz" };
    QTest::newRow("right pane") << "layoutWidget1"
                                << QStringList { "label_2", "tb_output", "widget_img", "btn_save",
                                       "btn_copy", "btn_convert" };
    QTest::newRow("settings area")
        << "widget_img"
        << QStringList { "label_img", "check_ascii", "combo_bpp", "label_bpp", "lineEdit_fontName",
               "label_fontName", "spin_fontH", "label_fontH", "label_vh", "spin_vh", "label_coding",
               "combo_coding", "combo_type", "label_type" };
}

void TestLayout::creationOrder()
{
    QFETCH(QString, parentName);
    QFETCH(QStringList, names);

    // The main window is not among its own children, so it cannot be found by a search below it.
    QObject *parent = parentName == QLatin1String("MainWindow") ? m_window.get()
                                                                : child(m_window.get(), parentName);
    QVERIFY(parent);
    QStringList actual;
    // Children that the row does not list, such as layouts or further actions, are skipped; just
    // the order among the listed names counts. A listed child that is absent makes the list
    // shorter and fails the comparison.
    for (QObject *object : parent->children()) {
        if (names.contains(object->objectName()))
            actual << object->objectName();
    }
    QCOMPARE(actual, names);
}

void TestLayout::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");

    // The property differs by kind of object: "text" for labels, buttons and actions, "plainText"
    // for the two text boxes and "title" for the menus.
    const auto text = [](const char *name, const char *expected, const char *property = "text") {
        QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(property)
                            << QString::fromUtf8(expected);
    };
    text("label", "请输入文字:");
    text("pte_input", "", "plainText");
    text("btn_font", "选择字体");
    text("btn_clrText", "清空文字");
    text("btn_delRepeat", "清除重复");
    text("btn_delAscii", "清除英文与数字");
    text("btn_comHz", "加入常用汉字");
    text("btn_allHz", "加入所有汉字");
    text("label_2", "转换结果:");
    text("tb_output", "", "plainText");
    text("label_img", "");
    text("check_ascii", "自动加入英文和数字");
    text("label_bpp", "抗锯齿:");
    text("lineEdit_fontName", "myFont");
    text("label_fontName", "请输入字体名字:");
    text("label_fontH", "字模高度：");
    text("label_vh", "垂直偏移：");
    text("label_coding", "编码：");
    text("label_type", "类型：");
    text("btn_save", "保存");
    text("btn_copy", "复制");
    text("btn_convert", "开始转换");
    text("menu_file", "文件", "title");
    text("menu_set", "设置", "title");
    text("menu_help", "帮助", "title");
    text("action_note", "使用说明");
    text("action_save", "保存");
    text("action_exit", "退出");
    text("action_about", "关于");
    text("action_outfont", "设置输出框字体");
    text("action_extFun", "设置外部字体读取函数");
    text("action_anti", "设置抗锯齿属性");
    text("action_glyphEdit", "字模编辑...");
    // Written out by hand because the tag would otherwise repeat that of the action's text above.
    QTest::newRow("action_extFun tool tip")
        << "action_extFun" << QByteArray("toolTip") << QStringLiteral("设置外部字体读取函数");
}

void TestLayout::texts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);

    QObject *object = child(m_window.get(), name);
    QVERIFY(object);
    const QVariant value = object->property(property.constData());
    // Reading a property that does not exist gives an invalid QVariant, which turns into an empty
    // string. Without this check the rows that expect an empty text would pass even with a wrong
    // property name.
    QVERIFY(value.isValid());
    QCOMPARE(value.toString(), expected);
}

void TestLayout::textsGoThroughTranslation_data()
{
    texts_data();
}

// Every visible text is looked up with the window's class as context, so a translation reaches
// it. The font name is the exception: the settings replace it right after the form is built.
void TestLayout::textsGoThroughTranslation()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);

    ContextTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The window from init() took its texts before the translator was installed, so a new one is
    // built. The translator is a local object, and its destructor takes it out of the application
    // again, so later rows are not affected.
    m_window = std::make_unique<MainWindow>();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("MainWindow|Quorva字体生成器 V0.1"));
    QCOMPARE(child<QComboBox>(m_window.get(), "combo_type")->itemText(0),
        QStringLiteral("MainWindow|内部字体"));

    // The saved settings decide the font name. A text that is empty in the form gets no context
    // mark, so it is expected to stay empty.
    if (name == QLatin1String("lineEdit_fontName"))
        expected = m_window->settings().FontName;
    else if (!expected.isEmpty())
        expected.prepend(QStringLiteral("MainWindow|"));
    QCOMPARE(child(m_window.get(), name)->property(property.constData()).toString(), expected);
}

// Family and weight are checked only where the form sets them; point size 0 means "not set".
void TestLayout::fontsAndStyles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("explicitlyNotBold");
    QTest::addColumn<QString>("styleSheet");

    // An empty family means that the row makes no claim about the family; fontsAndStyles() then
    // leaves that comparison out.
    const QString noFamily;
    QTest::newRow("label") << "label" << 11 << noFamily << true << "color: rgb(0, 85, 255);";
    QTest::newRow("pte_input") << "pte_input" << 12 << "微软雅黑" << false << "";
    QTest::newRow("label_2") << "label_2" << 11 << noFamily << false << "color: rgb(255, 0, 0);";
    QTest::newRow("tb_output") << "tb_output" << 12 << noFamily << false << "";
    QTest::newRow("label_img") << "label_img" << 12 << "微软雅黑" << false
                               << "color: rgb(255, 255, 255);\nbackground-color: rgb(0, 0, 0);";
    QTest::newRow("check_ascii") << "check_ascii" << 12 << noFamily << false
                                 << "color: rgb(0, 85, 0);";
    QTest::newRow("label_bpp") << "label_bpp" << 12 << noFamily << true << "color: rgb(170, 0, 0);";
    QTest::newRow("lineEdit_fontName") << "lineEdit_fontName" << 12 << noFamily << false << "";
    QTest::newRow("label_fontName")
        << "label_fontName" << 12 << noFamily << false << "color: rgb(85, 0, 127);";
    QTest::newRow("label_fontH") << "label_fontH" << 12 << noFamily << false << "";
    QTest::newRow("label_vh") << "label_vh" << 12 << noFamily << false << "";
    QTest::newRow("label_coding") << "label_coding" << 12 << noFamily << false << "";
    QTest::newRow("label_type") << "label_type" << 12 << noFamily << false << "";
    QTest::newRow("menuBar") << "menuBar" << 12 << noFamily << false << "";
    QTest::newRow("menu_file") << "menu_file" << 12 << noFamily << false << "";
    QTest::newRow("menu_set") << "menu_set" << 12 << noFamily << false << "";
    QTest::newRow("menu_help") << "menu_help" << 12 << noFamily << false << "";
    QTest::newRow("combo_bpp") << "combo_bpp" << 0 << noFamily << false << "";
    QTest::newRow("spin_fontH") << "spin_fontH" << 0 << noFamily << false << "";
    QTest::newRow("widget_img") << "widget_img" << 0 << noFamily << false << "";
}

void TestLayout::fontsAndStyles()
{
    QFETCH(QString, name);
    QFETCH(int, pointSize);
    QFETCH(QString, family);
    QFETCH(bool, explicitlyNotBold);
    QFETCH(QString, styleSheet);

    auto *widget = child<QWidget>(m_window.get(), name);
    QVERIFY(widget);
    const QFont font = widget->font();
    if (pointSize) {
        QCOMPARE(font.pointSize(), pointSize);
    } else {
        // resolve() holds a bit for each attribute set on the font itself. An inherited size is
        // still a size, so comparing pointSize() could not show that the form leaves it alone.
        QVERIFY(!(font.resolve() & QFont::SizeResolved));
    }
    if (!family.isEmpty())
        QCOMPARE(font.family(), family);
    if (explicitlyNotBold) {
        // Normal is also the default weight, so the value alone would not prove that the form sets
        // it; the bit does.
        QVERIFY(font.resolve() & QFont::WeightResolved);
        QCOMPARE(font.weight(), int(QFont::Normal));
    }
    QCOMPARE(widget->styleSheet(), styleSheet);
}

void TestLayout::minimumSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("minimum");

    for (const char *name :
        { "btn_font", "btn_clrText", "btn_delRepeat", "btn_delAscii", "btn_comHz", "btn_allHz" })
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(220, 0);
    for (const char *name : { "btn_save", "btn_copy", "btn_convert" })
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(200, 0);
    QTest::newRow("widget_img") << "widget_img" << QSize(100, 130);
}

void TestLayout::minimumSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, minimum);

    auto *widget = child<QWidget>(m_window.get(), name);
    QVERIFY(widget);
    // A minimum of 0 stays 0 at any DPI and leaves the height to the style and the layout; a width
    // of 220 becomes 330 at 144 DPI.
    QCOMPARE(widget->minimumSize(), atRunDpi(minimum));
}

// The settings area has no layout: its children keep their places whatever the window's size.
// The places are given for 96 DPI and scale with the run's DPI.
void TestLayout::settingsAreaGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("fontPoints"); // the desktop's font; 0: the test platform's (12 pt)

    // The same 14 places serve for both fonts, which gives 28 rows. The font must not move or
    // resize anything here, so the expected rectangle depends on the DPI alone.
    const struct
    {
        const char *name;
        QRect geometry;
    } controls[] = {
        { "label_img", QRect(10, 10, 101, 101) },
        { "check_ascii", QRect(420, 10, 175, 31) },
        { "combo_bpp", QRect(340, 13, 69, 25) },
        { "label_bpp", QRect(280, 10, 60, 31) },
        { "lineEdit_fontName", QRect(280, 87, 331, 31) },
        { "label_fontName", QRect(131, 86, 131, 31) },
        { "spin_fontH", QRect(217, 10, 60, 31) },
        { "label_fontH", QRect(131, 10, 86, 31) },
        { "label_vh", QRect(131, 48, 86, 31) },
        { "spin_vh", QRect(217, 50, 60, 31) },
        { "label_coding", QRect(283, 51, 57, 21) },
        { "combo_coding", QRect(340, 49, 92, 25) },
        { "combo_type", QRect(483, 49, 127, 25) },
        { "label_type", QRect(432, 50, 51, 21) },
    };
    // Qt's own default on an X11 desktop without settings is a 9-point font, whose buttons leave
    // the right pane narrower than the settings area's controls reach.
    for (const int points : { 0, 9 }) {
        for (const auto &control : controls) {
            QTest::addRow("%s%s", control.name, points > 0 ? ", 9 pt font" : "")
                << QString::fromLatin1(control.name) << control.geometry << points;
        }
    }
}

void TestLayout::settingsAreaGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, fontPoints);
    const QFont platformFont = QApplication::font();
    // The application's font is shared by all tests, and a failing QCOMPARE returns from the
    // function at once. The guard puts the font back on every way out, so that one failure does
    // not spoil the rows that follow.
    const auto restoreFont = qScopeGuard([&platformFont] { QApplication::setFont(platformFont); });
    if (fontPoints > 0) {
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), fontPoints));
        // The window from init() was laid out with the platform's font, so it is replaced by one
        // that is built under the new font.
        m_window = std::make_unique<MainWindow>();
    }

    auto *widget = child<QWidget>(m_window.get(), name);
    QVERIFY(widget);
    geometry = atRunDpi(geometry);
    QCOMPARE(widget->geometry(), geometry);

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // At the size the window opens with, no control of the settings area is cut off at its edge.
    QCOMPARE(m_window->size(), atRunDpi(QSize(1101, 720)));
    const QWidget *area = widget->parentWidget();
    // The control that reaches farthest right is lineEdit_fontName, to 280 + 331 = 611 at 96 DPI.
    // The three buttons below ask for a minimum of 600 without the gaps between them, so the area
    // cannot count on their width alone.
    QVERIFY2(area->rect().contains(geometry),
             qPrintable(QStringLiteral("%1 ends at x %2, the settings area is %3 wide")
                            .arg(name).arg(geometry.right() + 1).arg(area->width())));
    // These sizes are plain pixels at every DPI, as it matters only that the window is asked to
    // grow and then to shrink. Delivering the pending layout requests at once makes sure that the
    // comparison sees the new layout.
    for (const QSize &size : { QSize(1500, 900), QSize(700, 500) }) {
        m_window->resize(size);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(widget->geometry(), geometry);
    }
}

void TestLayout::spinRanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("initial");

    // The glyph height starts at the top of its range. Its tool tip explains 999 as the font's own
    // height, so range and start value belong together.
    QTest::newRow("glyph height") << "spin_fontH" << 0 << 999 << 999;
    QTest::newRow("vertical offset") << "spin_vh" << -99 << 99 << 0;
}

void TestLayout::spinRanges()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, initial);

    auto *spin = child<QSpinBox>(m_window.get(), name);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->value(), initial);
    QVERIFY(!spin->isReadOnly());
    // A spin box limits what setValue() is given: 1000 becomes 999 for the glyph height, and -1
    // becomes 0.
    spin->setValue(maximum + 1);
    QCOMPARE(spin->value(), maximum);
    spin->setValue(minimum - 1);
    QCOMPARE(spin->value(), minimum);
}

void TestLayout::comboItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("bits per pixel") << "combo_bpp" << QStringList { "1", "2", "4" };
    QTest::newRow("encoding") << "combo_coding" << QStringList { "unicode" };
    // The order counts as well as the texts, because settingsToolTips_data() refers to these items
    // by their index, 0 to 4.
    QTest::newRow("output type") << "combo_type"
                                 << QStringList { "内部字体", "紧凑内部字体", "外部字体",
                                        "压缩内部字体", "压缩外部字体" };
}

void TestLayout::comboItems()
{
    QFETCH(QString, name);
    QFETCH(QStringList, items);

    auto *combo = child<QComboBox>(m_window.get(), name);
    QVERIFY(combo);
    QStringList actual;
    for (int i = 0; i < combo->count(); ++i)
        actual << combo->itemText(i);
    QCOMPARE(actual, items);
    QCOMPARE(combo->currentIndex(), 0);
}

void TestLayout::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("actions");

    // "|" is a separator; a submenu shows as its menu's name.
    QTest::newRow("文件") << "menu_file"
                          << QStringList { "action_addFromFiles", "action_addFromFolder",
                                 "action_loadFontFile", "|", "action_save", "action_exit" };
    QTest::newRow("设置") << "menu_set"
                          << QStringList { "action_outfont", "action_extFun", "action_anti",
                                 "action_preview", "action_fontSources", "action_glyphEdit", "|",
                                 "menu_charset" };
    QTest::newRow("帮助") << "menu_help" << QStringList { "action_note", "action_about" };
}

void TestLayout::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, actions);

    QStringList barOrder;
    // Each entry of the menu bar has to open a menu; a plain action placed directly in the bar has
    // none to take the name from.
    for (QAction *action : m_window->menuBar()->actions())
        barOrder << action->menu()->objectName();
    QCOMPARE(barOrder, (QStringList { "menu_file", "menu_set", "menu_help" }));

    auto *qmenu = child<QMenu>(m_window.get(), menu);
    QVERIFY(qmenu);
    // The row's tag is also the expected title, so a menu cannot be renamed without renaming its
    // row.
    QCOMPARE(qmenu->menuAction()->text(), QString::fromUtf8(QTest::currentDataTag()));
    QStringList actual;
    for (QAction *action : qmenu->actions()) {
        // Separators are asked for first. An action that opens a submenu is listed under the
        // menu's name, which is how menu_charset gets into the list.
        actual << (action->isSeparator() ? QStringLiteral("|")
                : action->menu()         ? action->menu()->objectName()
                                         : action->objectName());
        // Only "从文件加入文字..." and "预览" have a shortcut.
        const QString name = action->objectName();
        QCOMPARE(action->shortcut(),
            name == QLatin1String("action_addFromFiles") ? QKeySequence(QStringLiteral("Ctrl+O"))
                : name == QLatin1String("action_preview") ? QKeySequence(QStringLiteral("Ctrl+P"))
                                                           : QKeySequence());
        QVERIFY(action->statusTip().isEmpty());
    }
    QCOMPARE(actual, actions);
}

void TestLayout::actionIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");

    QTest::newRow("action_note") << "action_note"
                                 << ":/pic/note.png" << QSize(72, 72);
    QTest::newRow("action_save") << "action_save"
                                 << ":/pic/save.png" << QSize(128, 128);
    QTest::newRow("action_exit") << "action_exit"
                                 << ":/pic/exit.png" << QSize(70, 71);
    QTest::newRow("action_about") << "action_about"
                                  << ":/pic/about.png" << QSize(128, 128);
    QTest::newRow("action_outfont") << "action_outfont"
                                    << ":/pic/out_font.png" << QSize(72, 72);
    QTest::newRow("action_extFun") << "action_extFun"
                                   << ":/pic/set_fun.png" << QSize(128, 128);
    QTest::newRow("action_anti") << "action_anti"
                                 << ":/pic/anti.png" << QSize(72, 72);
}

void TestLayout::actionIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QSize, size);

    const QImage resource(file);
    QCOMPARE(resource.size(), size);
    QVERIFY(resource.hasAlphaChannel());

    auto *action = child<QAction>(m_window.get(), name);
    QVERIFY(action);
    const QIcon icon = action->icon();
    QVERIFY(!icon.isNull());
    // Exactly one size means that the icon was made from this one file, at its full size.
    QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize> { size });
    // The way through a pixmap can change how the image is stored, and images of different formats
    // do not compare equal. Converting both to ARGB32 leaves just the pixels to compare.
    QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
        resource.convertToFormat(QImage::Format_ARGB32));
}

void TestLayout::buttonTemplateText()
{
    const QString expected = QStringLiteral("QPushButton#btn_font {\n"
                                            "color: rgb(255, 255, 255);\n"
                                            "\tbackground-color: rgb(255, 110, 151);\n"
                                            "border-style: outset;\n"
                                            "/*border-width:2px;*/\n"
                                            "border-radius:10px;\n"
                                            "border-color: beige;\n"
                                            "font: bold 14px;\n"
                                            "\n"
                                            "padding:6px;\n"
                                            "}\n"
                                            "QPushButton#btn_font:pressed{\n"
                                            "color: rgb(255, 255, 255);\n"
                                            "background-color: rgb(179, 179, 179);\n"
                                            "border-style: outset;\n"
                                            "/*border-width:2px;*/\n"
                                            "border-radius:10px;\n"
                                            "border-color: beige;\n"
                                            "font: bold 14px;\n"
                                            "\n"
                                            "padding:6px;\n"
                                            "}");
    QCOMPARE(buttonStyleSheet(QStringLiteral("btn_font")), expected);
    // The length ties in with buttonTemplateLength(): 403 characters of fixed text plus twice the
    // 8 letters of "btn_font" make 419.
    QCOMPARE(expected.size(), 419);
}

void TestLayout::buttonTemplateLength_data()
{
    QTest::addColumn<QString>("name");

    for (const char *name : { "btn_ok", "btn_font", "btn_delRepeat", "btn_convert", "x" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The name stands in both selectors and nowhere else.
void TestLayout::buttonTemplateLength()
{
    QFETCH(QString, name);

    const QString sheet = buttonStyleSheet(name);
    // The name stands twice, so "x" gives 405 characters and "btn_delRepeat", with 13 letters,
    // gives 429.
    QCOMPARE(sheet.size(), 403 + 2 * name.size());
    // Two blocks of 11 lines make 22 lines, and the last one has no line end, which leaves 21.
    QCOMPARE(sheet.count(QLatin1Char('\n')), 21);
    QVERIFY(sheet.startsWith(QStringLiteral("QPushButton#") + name + QStringLiteral(" {\n")));
    QVERIFY(
        sheet.contains(QStringLiteral("\nQPushButton#") + name + QStringLiteral(":pressed{\n")));
    // Exchanging the name in the btn_font sheet must give the same text, so nothing but the name
    // may depend on the button.
    QCOMPARE(sheet, buttonStyleSheet(QStringLiteral("btn_font")).replace("btn_font", name));
}

// At another DPI the lengths in pixels grow with the texts; nothing else of the text changes.
void TestLayout::buttonTemplateAtDpi_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QStringList>("lengths"); // radius, font, padding

    // A length is multiplied by DPI / 96 and rounded, halves upward. At 120 DPI, 12.5 becomes 13,
    // 17.5 becomes 18 and 7.5 becomes 8; at 100 DPI just the font size changes, as 14 * 100 / 96 =
    // 14.6 becomes 15.
    QTest::newRow("96: as written") << 96 << QStringList { "10px", "14px", "6px" };
    QTest::newRow("100: rounded") << 100 << QStringList { "10px", "15px", "6px" };
    QTest::newRow("120: 125 %") << 120 << QStringList { "13px", "18px", "8px" };
    QTest::newRow("144: 150 %") << 144 << QStringList { "15px", "21px", "9px" };
    QTest::newRow("192: 200 %") << 192 << QStringList { "20px", "28px", "12px" };
}

void TestLayout::buttonTemplateAtDpi()
{
    QFETCH(int, dpi);
    QFETCH(QStringList, lengths);

    // The sheet made without a DPI argument is the 96 DPI text. replace() changes all occurrences,
    // so the normal and the pressed block both get the new lengths. The "2px" inside the style
    // sheet's comment is not replaced, so it has to stay as it is at every DPI.
    QString expected = buttonStyleSheet(QStringLiteral("btn_ok"));
    expected.replace(QStringLiteral("border-radius:10px;"),
        QStringLiteral("border-radius:%1;").arg(lengths.at(0)));
    expected.replace(QStringLiteral("font: bold 14px;"),
        QStringLiteral("font: bold %1;").arg(lengths.at(1)));
    expected.replace(
        QStringLiteral("padding:6px;"), QStringLiteral("padding:%1;").arg(lengths.at(2)));
    QCOMPARE(buttonStyleSheet(QStringLiteral("btn_ok"), dpi), expected);
}

void TestLayout::buttonsWearTheTemplate()
{
    const QList<QPushButton *> buttons = m_window->findChildren<QPushButton *>();
    // Six buttons in the left pane and three in the right. The dialogs' buttons are not among
    // them, as no dialog has been built here; dialogGeometry() looks at theirs.
    QCOMPARE(buttons.size(), 9);
    for (QPushButton *button : buttons)
        QCOMPARE(button->styleSheet(), buttonStyleSheet(button->objectName(), runDpi()));
}

// Only the right pane follows the window's width; the settings area keeps its height. At the
// default width the right pane is already at its minimum (three 200-pixel buttons), so the
// panes are measured from a wider start where both have room. Sizes are for 96 DPI.
void TestLayout::splitterStretch_data()
{
    // The start is 1501 x 720, so the rows change the width by +300, -200 and 0. The last row
    // changes the height alone and shows that the settings area does not take part in it.
    QTest::addColumn<QSize>("size");

    QTest::newRow("wider") << QSize(1801, 720);
    QTest::newRow("narrower") << QSize(1301, 720);
    QTest::newRow("taller") << QSize(1501, 1000);
}

void TestLayout::splitterStretch()
{
    QFETCH(QSize, size);

    auto *splitter = child<QSplitter>(m_window.get(), "splitter");
    auto *left = child<QWidget>(m_window.get(), "layoutWidget");
    auto *right = child<QWidget>(m_window.get(), "layoutWidget1");
    auto *settingsArea = child<QWidget>(m_window.get(), "widget_img");
    QVERIFY(splitter && left && right && settingsArea);
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QVERIFY(splitter->opaqueResize());
    QCOMPARE(splitter->midLineWidth(), 1);
    QCOMPARE(splitter->widget(0), left);
    QCOMPARE(splitter->widget(1), right);

    // Start and target are scaled separately, and the expected change is the difference of the
    // scaled widths. At 144 DPI, 1501 becomes 2252 and 1801 becomes 2702, so the right pane has to
    // gain 450 pixels.
    const QSize start = atRunDpi(QSize(1501, 720));
    size = atRunDpi(size);
    m_window->resize(start);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The panes' widths at the start depend on fonts and style, so they are measured and not
    // given; only the change is fixed.
    const int leftWidth = left->width();
    const int rightWidth = right->width();
    QCOMPARE(settingsArea->height(), atRunDpi(130));

    m_window->resize(size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(left->width(), leftWidth);
    QCOMPARE(right->width(), rightWidth + size.width() - start.width());
    QCOMPARE(settingsArea->height(), atRunDpi(130));
}

// What a button or action is expected to do once it reaches its slot.
enum class Effect { InputBecomes, InputGrowsBy, OutputFilled, Clipboard, SaveAsked, Closed, Modal };
// QTest::addColumn and QFETCH carry values by their meta type, so the enum has to be declared to
// Qt before the table below uses it.
Q_DECLARE_METATYPE(Effect)

void TestLayout::reachesSlotByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<Effect>("effect");
    // How this column is read depends on the effect: the new input text, the number of characters
    // added (empty: any growth will do), the clipboard's text, or the name of the dialog that
    // opens. The rows for OutputFilled, SaveAsked and Closed leave it empty.
    QTest::addColumn<QString>("expected");

    const QString none;
    QTest::newRow("btn_font") << "btn_font" << none << none << Effect::Modal << "QFontDialog";
    QTest::newRow("btn_convert") << "btn_convert"
                                 << "AB" << none << Effect::OutputFilled << none;
    QTest::newRow("btn_clrText") << "btn_clrText"
                                 << "abc" << none << Effect::InputBecomes << "";
    QTest::newRow("btn_delAscii") << "btn_delAscii"
                                  << "a中b" << none << Effect::InputBecomes << "中";
    QTest::newRow("btn_delRepeat") << "btn_delRepeat"
                                   << "中中a" << none << Effect::InputBecomes << "中a";
    QTest::newRow("btn_copy") << "btn_copy" << none << "copied" << Effect::Clipboard << "copied";
    QTest::newRow("btn_comHz") << "btn_comHz" << none << none << Effect::InputGrowsBy << none;
    QTest::newRow("btn_save") << "btn_save" << none << "saved" << Effect::SaveAsked << none;
    QTest::newRow("btn_allHz") << "btn_allHz" << none << none << Effect::InputGrowsBy << "20902";
    QTest::newRow("action_exit") << "action_exit" << none << none << Effect::Closed << none;
    QTest::newRow("action_save") << "action_save" << none << "saved" << Effect::SaveAsked << none;
    QTest::newRow("action_about") << "action_about" << none << none << Effect::Modal << "About";
    QTest::newRow("action_note") << "action_note" << none << none << Effect::Modal << "NoteWin";
    QTest::newRow("action_outfont")
        << "action_outfont" << none << none << Effect::Modal << "QFontDialog";
    QTest::newRow("action_extFun") << "action_extFun" << none << none << Effect::Modal << "ExtFun";
    QTest::newRow("action_anti") << "action_anti" << none << none << Effect::Modal << "SetAntiWin";
}

void TestLayout::reachesSlotByName()
{
    QFETCH(QString, name);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(Effect, effect);
    QFETCH(QString, expected);

    auto *inputBox = child<QPlainTextEdit>(m_window.get(), "pte_input");
    auto *outputBox = child<QPlainTextEdit>(m_window.get(), "tb_output");
    child<QCheckBox>(m_window.get(), "check_ascii")->setChecked(false);
    inputBox->setPlainText(input);
    outputBox->setPlainText(output);
    QApplication::clipboard()->clear();
    int saveAsked = 0;
    // This answers the window's request for a file name, so no file dialog has to be operated. The
    // empty answer gives no name to save under; the test counts just how often it was asked.
    m_window->setSaveNameProvider([&saveAsked](const QString &) {
        ++saveAsked;
        return QString();
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // Made before the click, because a modal dialog keeps the click from returning until it is
    // closed. Something that is already in place has to close it, and its "seen" tells afterwards
    // which dialog that was.
    ModalCloser closer;
    // Buttons and actions share one table: a name that finds no button is looked up as an action.
    // A button is clicked with mouse events, so it has to be visible and enabled, while an action
    // is triggered directly.
    if (auto *button = child<QPushButton>(m_window.get(), name)) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        auto *action = child<QAction>(m_window.get(), name);
        QVERIFY(action);
        action->trigger();
    }

    switch (effect) {
    case Effect::InputBecomes:
        QCOMPARE(inputBox->toPlainText(), expected);
        break;
    case Effect::InputGrowsBy:
        if (expected.isEmpty())
            QVERIFY(inputBox->toPlainText().size() > input.size());
        else
            QCOMPARE(inputBox->toPlainText().size(), input.size() + expected.toInt());
        break;
    case Effect::OutputFilled:
        QVERIFY(outputBox->toPlainText().contains(QStringLiteral("myFont")));
        for (const CapturedMessage &message : qAsConst(m_messages)) // only notes, such as the
            QCOMPARE(message.title, QStringLiteral("提示/Notice")); // start family's absence
        break;
    case Effect::Clipboard:
        QCOMPARE(QApplication::clipboard()->text(), expected);
        break;
    case Effect::SaveAsked:
        // Exactly one request: a slot connected twice, once by name and once by hand, would ask
        // two times.
        QCOMPARE(saveAsked, 1);
        break;
    case Effect::Closed:
        QVERIFY(!m_window->isVisible());
        break;
    case Effect::Modal:
        QCOMPARE(closer.seen, expected);
        break;
    }
    // An unexpected message box or dialog would have been closed unnoticed, so the other effects
    // also demand that none was seen.
    if (effect != Effect::Modal)
        QVERIFY(closer.seen.isEmpty());
}

void TestLayout::textsFitTheirControls_data()
{
    QTest::addColumn<QString>("form");

    for (const char *form : { "MainWindow", "About", "NoteWin", "SetAntiWin", "ExtFun" })
        QTest::newRow(form) << QString::fromLatin1(form);
}

// With the fonts the set-up installs, every label, button, combo box, spin box (both ends of its
// range) and line edit (its text and its placeholder) shows its whole text, and no label lies
// over an input control of the same parent (it would take the control's clicks).
void TestLayout::textsFitTheirControls()
{
    QFETCH(QString, form);

    // Stays null for the main window, which init() has already built and which the test must not
    // own a second time.
    std::unique_ptr<QWidget> dialog;
    if (form == QLatin1String("About"))
        dialog = std::make_unique<About>(m_window.get());
    else if (form == QLatin1String("NoteWin"))
        dialog = std::make_unique<NoteWin>(m_window.get());
    else if (form == QLatin1String("SetAntiWin"))
        dialog = std::make_unique<SetAntiWin>(m_window.get(), 0);
    else if (form == QLatin1String("ExtFun"))
        dialog = std::make_unique<ExtFun>(m_window.get(), QString(), QString());
    QWidget *top = dialog ? dialog.get() : m_window.get();
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top));

    // Counts the controls that were really measured, so that the test cannot pass just because it
    // found nothing to look at.
    int checked = 0;
    QStringList faults;
    for (QWidget *widget : top->findChildren<QWidget *>()) {
        // findChildren() also returns menus and other windows that belong to the form. They have a
        // window of their own and are left out, as are widgets hidden within the form.
        if (!widget->isVisibleTo(top) || widget->window() != top)
            continue;
        // A style sheet takes effect on the font when the widget is polished. Doing that first
        // makes sure that a button is measured with the sheet's bold font and not with the one it
        // had before.
        widget->ensurePolished();
        const TextPlace place = textPlace(widget);
        if (!place.rect.isNull()) {
            ++checked;
            // Faults are collected and reported together after the loop, so a single run lists
            // every control that is too small.
            if (place.text.width() > place.rect.width()
                || place.text.height() > place.rect.height())
                faults << QStringLiteral("%1: text %2x%3 in %4x%5")
                              .arg(widget->objectName())
                              .arg(place.text.width())
                              .arg(place.text.height())
                              .arg(place.rect.width())
                              .arg(place.rect.height());
        }
        auto *label = qobject_cast<QLabel *>(widget);
        if (!label || !label->parentWidget())
            continue;
        // Only direct children of the same parent are compared, because geometry() is given in the
        // parent's coordinates; rectangles from different parents would not lie in one system.
        for (QWidget *sibling : label->parentWidget()->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            if (sibling->isVisibleTo(top) && isInputControl(sibling)
                && label->geometry().intersects(sibling->geometry()))
                faults << label->objectName() + QStringLiteral(" covers ") + sibling->objectName();
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // NoteWin alone may have no control whose text can be measured; for the other forms a count of
    // 0 means that the search has gone wrong.
    QVERIFY(checked > 0 || form == QLatin1String("NoteWin"));
}

// The fixed sizes and places of the dialogs and the preview's opening size, given for 96 DPI, at
// the run's DPI. An empty name stands for the window itself.
void TestLayout::dialogGeometry_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // Tags need some text, so a row for the window itself, with its empty name, is tagged "size".
    const auto row = [](const char *form, const char *name, const QRect &geometry) {
        QTest::addRow("%s %s", form, *name ? name : "size")
            << QString::fromLatin1(form) << QString::fromLatin1(name) << geometry;
    };
    row("About", "", QRect(0, 0, 533, 342));
    row("About", "label", QRect(240, 60, 251, 40));
    row("About", "label_4", QRect(240, 210, 281, 40));
    row("About", "label_3", QRect(240, 160, 251, 40));
    row("About", "label_2", QRect(240, 110, 251, 40));
    row("About", "label_aboutlogo", QRect(40, 80, 128, 128));
    row("NoteWin", "", QRect(0, 0, 800, 600));
    row("SetAntiWin", "", QRect(0, 0, 571, 471));
    row("SetAntiWin", "combo_anti", QRect(20, 10, 531, 31));
    row("SetAntiWin", "textBrowser", QRect(20, 50, 531, 361));
    row("SetAntiWin", "btn_ok", QRect(20, 420, 531, 41));
    row("ExtFun", "", QRect(0, 0, 600, 202));
    row("ExtFun", "edit_inc", QRect(122, 30, 451, 31));
    row("ExtFun", "edit_fun", QRect(125, 80, 446, 31));
    row("ExtFun", "label", QRect(40, 30, 81, 31));
    row("ExtFun", "label_2", QRect(40, 80, 85, 31));
    row("ExtFun", "btn_ok", QRect(200, 130, 201, 41));
    row("PreviewWin", "", QRect(0, 0, 900, 680));
    row("FontSourcesWin", "", QRect(0, 0, 980, 420));
}

void TestLayout::dialogGeometry()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    // The last branch takes every name that is not listed before it, so a new form needs a branch
    // of its own here; without one a PreviewWin would be measured in its place.
    std::unique_ptr<QWidget> top;
    if (form == QLatin1String("About"))
        top = std::make_unique<About>(m_window.get());
    else if (form == QLatin1String("NoteWin"))
        top = std::make_unique<NoteWin>(m_window.get());
    else if (form == QLatin1String("SetAntiWin"))
        top = std::make_unique<SetAntiWin>(m_window.get(), 0);
    else if (form == QLatin1String("ExtFun"))
        top = std::make_unique<ExtFun>(m_window.get(), QString(), QString());
    else if (form == QLatin1String("FontSourcesWin"))
        top = std::make_unique<FontSourcesWin>(m_window.get(), QFont(), QVector<FontSource>(), QString());
    else
        top = std::make_unique<PreviewWin>(m_window.get());
    // For the window itself just the size is compared; the 0, 0 in the table is no claim about
    // where it opens.
    if (name.isEmpty()) {
        QCOMPARE(top->size(), atRunDpi(geometry.size()));
        return;
    }
    auto *widget = child<QWidget>(top.get(), name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), atRunDpi(geometry));
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->styleSheet(), buttonStyleSheet(name, runDpi()));
}

// Screens as their owners set them up, each run at the text DPI or Qt scaling it goes with (the
// other rows skip): every window and dialog fits the screen's available area (a 40-pixel task
// bar below), title bar included, and every control lies inside the window, where a click
// reaches it (or inside a scroll area, which scrolls to it).
void TestLayout::formsFitTheScreen_data()
{
    QTest::addColumn<QSize>("screen"); // device pixels
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("scale"); // QT_SCALE_FACTOR
    QTest::addColumn<int>("fontPoints"); // the desktop's font; 0: the test platform's (12 pt)

    // These 6 screens with 2 fonts each make 12 rows. A run measures those that match its own DPI
    // and scale, and the others show up as skipped.
    const struct
    {
        QSize screen;
        int dpi;
        double scale;
    } screens[] = {
        { QSize(1366, 768), 96, 1.0 },
        { QSize(1920, 1080), 144, 1.0 },
        { QSize(1920, 1080), 192, 1.0 },
        { QSize(3840, 2160), 192, 1.0 },
        { QSize(1920, 1080), 96, 2.0 },
        { QSize(1920, 1080), 96, 1.5 },
    };
    // Qt's own default on an X11 desktop without settings is a 9-point font, whose buttons are
    // narrower than the settings area's fixed-place controls.
    for (const int points : { 0, 9 }) {
        for (const auto &s : screens) {
            const QByteArray font = points > 0 ? QByteArray(", 9 pt font") : QByteArray();
            if (s.scale != 1.0)
                QTest::addRow("%dx%d at Qt's scale %g%s", s.screen.width(), s.screen.height(),
                              s.scale, font.constData())
                    << s.screen << s.dpi << s.scale << points;
            else
                QTest::addRow("%dx%d at %d DPI%s", s.screen.width(), s.screen.height(), s.dpi,
                              font.constData())
                    << s.screen << s.dpi << s.scale << points;
        }
    }
}

void TestLayout::formsFitTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, dpi);
    QFETCH(double, scale);
    QFETCH(int, fontPoints);
    const QByteArray scaleVariable = qgetenv("QT_SCALE_FACTOR");
    // Qt reads the scale factor when the application starts, so a row cannot set it; it can just
    // check whether this run has it. No variable counts as a scale of 1.
    const double runScale = scaleVariable.isEmpty() ? 1.0 : scaleVariable.toDouble();
    if (runDpi() != dpi || !qFuzzyCompare(runScale, scale))
        QSKIP("another DPI or scale");
    const QFont platformFont = QApplication::font();
    const auto restoreFont = qScopeGuard([&platformFont] { QApplication::setFont(platformFont); });
    if (fontPoints > 0) {
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), fontPoints));
        m_window = std::make_unique<MainWindow>();
    }
    // Widgets are measured in Qt's own pixels, so the screen is divided by the scale. 1920 x 1080
    // at 1.5 leaves 1280 x 693, from 1040 / 1.5 = 693.3 without the task bar. Rounding down keeps
    // the area from coming out larger than the real one.
    const QRect available(0, 0, qFloor(screen.width() / scale), qFloor((screen.height() - 40) / scale));

    QStringList faults;
    // Inside this lambda a failing QVERIFY returns from the lambda alone: the failure is recorded,
    // and the forms after it are still tried.
    const auto check = [&](QWidget *top) {
        const QString form = top->objectName();
        // As a user would open it: over the main window's top left corner, fitted to the screen
        // as it is shown.
        top->move(available.topLeft() + QPoint(40, 40));
        delete top->findChild<QObject *>(QStringLiteral("screenFit")); // not the test's screen
        new FitOnShow(top, available);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        QCoreApplication::processEvents();
        // pos() is the corner of the frame, while size() leaves the frame out, so the margins are
        // added to the size and not to the position.
        const QRect frame(top->pos(), top->size().grownBy(windowFrameMargins(top)));
        if (!available.contains(frame))
            faults << QStringLiteral("%1 at %2,%3 %4x%5")
                          .arg(form)
                          .arg(frame.x())
                          .arg(frame.y())
                          .arg(frame.width())
                          .arg(frame.height());
        for (QWidget *widget : top->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(top) || widget->window() != top
                || !(isInputControl(widget) || qobject_cast<QLabel *>(widget)))
                continue;
            // Inside each parent up to the window, unless a scroll area shows that part.
            QRect rect = widget->rect();
            // A parent cuts off what sticks out of it, so being inside the window is not enough:
            // the rectangle is moved into the coordinates of each parent in turn and checked
            // there. The walk stops at the first fault, which gives one entry for each control.
            for (QWidget *w = widget; w != top; w = w->parentWidget()) {
                QWidget *parent = w->parentWidget();
                rect.translate(w->pos());
                // Past the viewport of a scroll area the check ends, since the user can scroll to
                // the rest. The viewport is known by the name Qt gives it. For a parent without a
                // parent of its own the cast is given null and yields null, so the ordinary check
                // applies.
                if (qobject_cast<QAbstractScrollArea *>(parent->parentWidget())
                    && parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
                    break;
                if (!parent->rect().contains(rect)) {
                    faults << QStringLiteral("%1: %2 out of %3")
                                  .arg(form, widget->objectName(), parent->objectName());
                    break;
                }
            }
        }
        // Hidden again, so that the next form is not opened while this one is still on the screen.
        top->hide();
    };
    check(m_window.get());
    // A list of functions and not of windows, so that each form is built just before its check and
    // deleted right after it.
    const QList<std::function<QWidget *(QWidget *)>> forms {
        [](QWidget *parent) { return new About(parent); },
        [](QWidget *parent) { return new NoteWin(parent); },
        [](QWidget *parent) { return new SetAntiWin(parent, 0); },
        [](QWidget *parent) { return new ExtFun(parent, QString(), QString()); },
        [](QWidget *parent) {
            return new FontSourcesWin(parent, QFont(), QVector<FontSource>(), QString());
        },
        [](QWidget *parent) { return new PreviewWin(parent); },
        // The glyph editor on a small cell, a tall one at 4 bpp and the widest one.
        [](QWidget *parent) { return glyphEditor(parent, 8, 12, 1); },
        [](QWidget *parent) { return glyphEditor(parent, 64, 64, 4); },
        [](QWidget *parent) { return glyphEditor(parent, 255, 40, 2); },
    };
    for (const auto &make : forms) {
        // The form has two owners, this pointer and its parent window. The pointer deletes it
        // first, and a deleted widget takes itself off its parent's list, so it is not deleted
        // twice.
        std::unique_ptr<QWidget> top(make(m_window.get()));
        check(top.get());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// The conversion's progress dialog is wide enough for its title beside the title bar's buttons.
void TestLayout::progressDialogShowsItsTitle()
{
    child<QPlainTextEdit>(m_window.get(), "pte_input")->setPlainText(hanziRange());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // -1 stands for "not seen yet". If the dialog never appears, the width stays there and the
    // check after the conversion fails, so the test cannot pass without a dialog.
    int titleWidth = -1;
    int dialogWidth = -1;
    // click() returns only when the conversion is over, so the dialog must be observed from
    // within. A timer of 0 fires whenever the conversion lets events through, and the first
    // visible sight of the dialog is the one that is measured.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto *progress = m_window->findChild<QProgressDialog *>();
        if (progress && progress->isVisible() && dialogWidth < 0) {
            titleWidth = progress->fontMetrics().horizontalAdvance(progress->windowTitle());
            dialogWidth = progress->width();
        }
    });
    poll.start(0);
    child<QPushButton>(m_window.get(), "btn_convert")->click();
    poll.stop();
    QVERIFY(dialogWidth > 0);
    // The title is measured in the dialog's own font, and 120 pixels at 96 DPI, 180 at 144, are
    // asked for on top of it for the buttons of the title bar.
    QVERIFY2(dialogWidth >= titleWidth + atRunDpi(120),
        qPrintable(QStringLiteral("%1 wide for a title of %2").arg(dialogWidth).arg(titleWidth)));
}

// Every control of the settings area and every item of the type selector explains itself: a tip
// of a Chinese line, then an English one, that says what a newcomer cannot guess (999, the
// numbers of the bit depth, what each type is for and what it costs in flash). A caption's tip
// is its control's.
void TestLayout::settingsToolTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("item"); // of a combo box; -1: the control itself
    QTest::addColumn<QString>("caption"); // the label that names the control, if any
    QTest::addColumn<QStringList>("says"); // parts of the tip

    // The parts in "says" may come from the Chinese or the English line: they are searched for in
    // the whole tip, with upper and lower case kept apart.
    const auto row = [](const char *name, int item, const char *caption, const QStringList &says) {
        QTest::newRow(
            item < 0 ? name : qPrintable(QStringLiteral("%1 item %2").arg(name).arg(item)))
            << QString::fromLatin1(name) << item << QString::fromLatin1(caption) << says;
    };
    row("label_img", -1, "", { "最后转换的字符", "last character" });
    row("spin_fontH", -1, "label_fontH", { "999 = 字体本身的高度", "999 = the font's own height" });
    row("spin_vh", -1, "label_vh", { "正数向下", "positive moves them down" });
    row("combo_bpp", -1, "label_bpp",
        { "每像素位数", "Bits per pixel", "1 = black and white", "4 = 16", "flash" });
    row("combo_coding", -1, "label_coding", { "Unicode", "16-bit Unicode" });
    row("check_ascii", -1, "", { "96", "U+0020 to U+007F" });
    row("lineEdit_fontName", -1, "label_fontName",
        { "C语言标识符", "C identifier", "myFont_init" });
    row("combo_type", -1, "label_type", { "闪存", "flash" });
    row("combo_type", 0, "", { "内部字体", "Internal", "内部闪存", "the most flash" });
    row("combo_type", 1, "", { "紧凑内部字体", "Compact internal", "a third less flash" });
    row("combo_type", 2, "",
        { "外部字体", "External", ".bin", "external (SPI) flash", "设置外部字体读取函数",
            "internal flash keeps only" });
    row("combo_type", 3, "", { "压缩内部字体", "Compressed internal", "decoded", "buffer" });
    row("combo_type", 4, "",
        { "压缩外部字体", "Compressed external", ".bin", "设置外部字体读取函数", "buffer" });
}

void TestLayout::settingsToolTips()
{
    QFETCH(QString, name);
    QFETCH(int, item);
    QFETCH(QString, caption);
    QFETCH(QStringList, says);

    // No control of the area goes without a tip.
    for (const QWidget *control :
        child<QWidget>(m_window.get(), "widget_img")
            ->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));

    QWidget *control = child<QWidget>(m_window.get(), name);
    QVERIFY(control);
    // The tip of a single item is stored in the combo box's item data and is separate from the tip
    // of the box itself.
    const QString tip = item < 0
        ? control->toolTip()
        : qobject_cast<QComboBox *>(control)->itemData(item, Qt::ToolTipRole).toString();
    const QStringList lines = tip.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // The first line has to begin with a Chinese character and the second with a capital letter.
    // This fixes the order of the languages, which a search for parts alone would not notice.
    QVERIFY2(lines[0].contains(QRegularExpression(QStringLiteral("^[\\x{4E00}-\\x{9FFF}]"))),
        qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QRegularExpression(QStringLiteral("^[A-Z]"))), qPrintable(lines[1]));
    for (const QString &part : says)
        QVERIFY2(tip.contains(part), qPrintable(part + QStringLiteral(" not in ") + tip));
    if (!caption.isEmpty())
        QCOMPARE(child<QWidget>(m_window.get(), caption)->toolTip(), tip);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
