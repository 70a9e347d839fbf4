// Builds the main window's widget tree in creation order and sets its texts.
#include "mainwindowform.h"

#include "buttonstyle.h"
#include "formscale.h"
#include "charsets.h"
#include "fixedtext.h"
#include "fonttype.h"
#include "settingsrecord.h"

namespace Ui {

namespace {

// Builds the main window of a font converter in one pass: the characters to convert on the left,
// the generated text with its settings and output commands on the right, the menus above. Small
// helpers make the actions, buttons, spacers and fixed-place controls; setupUi joins them into
// layouts and a splitter, then retranslateUi gives them their texts and fills the selectors. Slots
// are connected by object name as the very last step, so objects must be named before it, and
// values set while building reach no slot matched by name. The Qt parents own what is created.
QAction *createAction(QMainWindow *window, const char *name, const char *iconPath)
{
    // The window is the parent and deletes the action with itself; adding the action to a menu
    // later does not change that.
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    QIcon icon;
    // One picture is given, for the normal, unchecked state; for a disabled action Qt derives the
    // greyed look from it.
    icon.addFile(QString::fromLatin1(iconPath), QSize(), QIcon::Normal, QIcon::Off);
    action->setIcon(icon);
    return action;
}

// Makes a named and styled button for a command row. The width is given unscaled and is a lower
// bound, so a layout can make the button wider. The caller still has to add it to a layout.
QPushButton *createButton(QWidget *parent, const char *name, int minimumWidth)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // A height of 0 sets no lower limit, so the height is left to the style, the font and the
    // layout.
    button->setMinimumSize(dpiScaled(QSize(minimumWidth, 0)));
    // The object name goes into the choice of style sheet, so it must be set first; before that
    // objectName() would be empty.
    button->setStyleSheet(buttonStyleSheet(button->objectName(), formDpi()));
    return button;
}

// The type selector's items: the output types in table order.
void fillTypeSelector(QComboBox *combo)
{
    // Looks texts up under the context MainWindow, the same one translated() uses further down, so
    // one set of translations serves both. The table's texts are the keys and come back unchanged
    // when no translation is found.
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("MainWindow", text, nullptr); };
    // retranslateUi can run again, and without the clear each run would append the whole list once
    // more. The first item added to the emptied box becomes the current one, so an earlier choice
    // is not kept.
    combo->clear();
    for (const FontTypeInfo *type : fontTypes()) {
        // Items are appended, so an item's index is its position in fontTypes().
        combo->addItem(tr(type->selectorText));
        // The tip goes on the item just added: after the third addItem count() is 3 and the index
        // is 2. A type whose toolTip is null gets no tip of its own.
        if (type->toolTip)
            combo->setItemData(combo->count() - 1, tr(type->toolTip), Qt::ToolTipRole);
    }
}

// Takes up the spare width of a button row, so the buttons before it stay together at the left.
// The item has no parent; the layout that receives it through addItem owns it.
QSpacerItem *createSpacer()
{
    return new QSpacerItem(dpiScaled(40), dpiScaled(20), QSizePolicy::Expanding,
                           QSizePolicy::Minimum);
}

// Serves controls in a parent that has no layout. No layout corrects the rectangle later, so it
// must be right as given, relative to the parent's top left corner. Widget needs a constructor
// that takes just the parent.
template<typename Widget> Widget *placed(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(dpiScaled(geometry));
    return widget;
}

} // namespace

// The order matters: parents before children, the rows of a pane from top to bottom, texts once
// all the widgets exist, connections last. Call it once for a window and before any member is
// used, since the pointers are not set until then.
void MainWindow::setupUi(QMainWindow *window)
{
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(dpiScaled(QSize(1101, 720)));

    // connectSlotsByName matches slots against these object names. Changing a name here without
    // renaming its slot parts the two, and the compiler does not notice.
    action_note = createAction(window, "action_note", ":/pic/note.png");
    action_save = createAction(window, "action_save", ":/pic/save.png");
    action_exit = createAction(window, "action_exit", ":/pic/exit.png");
    action_about = createAction(window, "action_about", ":/pic/about.png");
    action_outfont = createAction(window, "action_outfont", ":/pic/out_font.png");
    action_extFun = createAction(window, "action_extFun", ":/pic/set_fun.png");
    action_anti = createAction(window, "action_anti", ":/pic/anti.png");
    // Actions without an icon are made directly instead of through the helper. A shortcut takes
    // effect through the menu the action is added to below.
    action_addFromFiles = new QAction(window);
    action_addFromFiles->setObjectName(QStringLiteral("action_addFromFiles"));
    action_addFromFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    action_addFromFolder = new QAction(window);
    action_addFromFolder->setObjectName(QStringLiteral("action_addFromFolder"));
    action_preview = new QAction(window);
    action_preview->setObjectName(QStringLiteral("action_preview"));
    action_preview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    action_loadFontFile = new QAction(window);
    action_loadFontFile->setObjectName(QStringLiteral("action_loadFontFile"));
    action_fontSources = new QAction(window);
    action_fontSources->setObjectName(QStringLiteral("action_fontSources"));
    action_glyphEdit = new QAction(window);
    action_glyphEdit->setObjectName(QStringLiteral("action_glyphEdit"));

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // A layout constructed on a widget becomes that widget's own layout. The row layouts further
    // down are made without a parent and get one from addLayout.
    verticalLayout_3 = new QVBoxLayout(centralWidget);
    verticalLayout_3->setSpacing(dpiScaled(6));
    const int margin = dpiScaled(11);
    verticalLayout_3->setContentsMargins(margin, margin, margin, margin);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    splitter = new QSplitter(centralWidget);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setMidLineWidth(1);
    splitter->setOrientation(Qt::Horizontal);
    splitter->setOpaqueResize(true);

    // Left pane: the characters to convert and the commands that shape them.
    layoutWidget = new QWidget(splitter);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    verticalLayout = new QVBoxLayout(layoutWidget);
    verticalLayout->setSpacing(dpiScaled(6));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(layoutWidget);
    label->setObjectName(QStringLiteral("label"));
    QFont labelFont;
    labelFont.setPointSize(11);
    labelFont.setWeight(QFont::Normal);
    label->setFont(labelFont);
    label->setStyleSheet(QStringLiteral("color: rgb(0, 85, 255);"));
    verticalLayout->addWidget(label);

    pte_input = new QPlainTextEdit(layoutWidget);
    pte_input->setObjectName(QStringLiteral("pte_input"));
    QFont inputFont;
    // label_img is given the same family, so the typed text and the character shown start out
    // alike.
    inputFont.setFamily(defaultFontFamily());
    inputFont.setPointSize(12);
    pte_input->setFont(inputFont);
    verticalLayout->addWidget(pte_input);

    // The row belongs to nobody until addLayout takes it. Its buttons name layoutWidget as their
    // parent themselves, so they are in the right widget from the start.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(dpiScaled(6));
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    btn_font = createButton(layoutWidget, "btn_font", 220);
    horizontalLayout->addWidget(btn_font);
    btn_clrText = createButton(layoutWidget, "btn_clrText", 220);
    horizontalLayout->addWidget(btn_clrText);
    horizontalSpacer = createSpacer();
    horizontalLayout->addItem(horizontalSpacer);
    verticalLayout->addLayout(horizontalLayout);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setSpacing(dpiScaled(6));
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    btn_delRepeat = createButton(layoutWidget, "btn_delRepeat", 220);
    horizontalLayout_2->addWidget(btn_delRepeat);
    btn_delAscii = createButton(layoutWidget, "btn_delAscii", 220);
    horizontalLayout_2->addWidget(btn_delAscii);
    horizontalSpacer_2 = createSpacer();
    horizontalLayout_2->addItem(horizontalSpacer_2);
    verticalLayout->addLayout(horizontalLayout_2);

    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setSpacing(dpiScaled(6));
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    // -1 leaves a side at its default, which is 0 for a layout nested in another, so this row
    // lines up with the two above it.
    horizontalLayout_4->setContentsMargins(-1, 0, -1, -1);
    btn_comHz = createButton(layoutWidget, "btn_comHz", 220);
    horizontalLayout_4->addWidget(btn_comHz);
    btn_allHz = createButton(layoutWidget, "btn_allHz", 220);
    horizontalLayout_4->addWidget(btn_allHz);
    horizontalSpacer_4 = createSpacer();
    horizontalLayout_4->addItem(horizontalSpacer_4);
    verticalLayout->addLayout(horizontalLayout_4);
    // A child widget joins the splitter when it is created, and adding it again moves it to the
    // end. As the right pane is created after this, the left pane has index 0 and the right one
    // index 1.
    splitter->addWidget(layoutWidget);

    // Right pane: the generated text, the conversion settings and the output commands.
    layoutWidget1 = new QWidget(splitter);
    layoutWidget1->setObjectName(QStringLiteral("layoutWidget1"));
    verticalLayout_2 = new QVBoxLayout(layoutWidget1);
    verticalLayout_2->setSpacing(dpiScaled(6));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    label_2 = new QLabel(layoutWidget1);
    label_2->setObjectName(QStringLiteral("label_2"));
    QFont resultFont;
    resultFont.setPointSize(11);
    label_2->setFont(resultFont);
    label_2->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    verticalLayout_2->addWidget(label_2);

    QFont font12;
    font12.setPointSize(12);
    // font12 sets just the size and leaves the weight to what the widget inherits; this font fixes
    // the weight too.
    QFont font12Normal;
    font12Normal.setPointSize(12);
    font12Normal.setWeight(QFont::Normal);

    // A read-only plain-text box: a font file of half a million lines goes in quickly. Lines of
    // code are not wrapped; the text can be selected with the mouse and the keyboard.
    tb_output = new QPlainTextEdit(layoutWidget1);
    tb_output->setObjectName(QStringLiteral("tb_output"));
    tb_output->setFont(font12);
    tb_output->setReadOnly(true);
    // Without an undo history, text put into the box is not recorded a second time as steps to
    // take back.
    tb_output->setUndoRedoEnabled(false);
    tb_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Must come after setReadOnly, which sets the interaction flags itself and would drop
    // selection by keyboard.
    tb_output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    verticalLayout_2->addWidget(tb_output);

    widget_img = new QWidget(layoutWidget1);
    widget_img->setObjectName(QStringLiteral("widget_img"));
    widget_img->setMinimumSize(dpiScaled(QSize(100, 130)));
    // Fixed places without a layout, given for 96 DPI and scaled with the texts at another DPI.
    // Labels and boxes are wide and tall enough for their texts in the installed fonts, and no
    // label reaches over the control it names.
    label_img = placed<QLabel>(widget_img, "label_img", QRect(10, 10, 101, 101));
    QFont previewFont;
    previewFont.setFamily(defaultFontFamily());
    previewFont.setPointSize(12);
    previewFont.setStyleStrategy(QFont::PreferAntialias);
    label_img->setFont(previewFont);
    label_img->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\n"
                                            "background-color: rgb(0, 0, 0);"));
    check_ascii = placed<QCheckBox>(widget_img, "check_ascii", QRect(420, 10, 175, 31));
    check_ascii->setFont(font12);
    check_ascii->setStyleSheet(QStringLiteral("color: rgb(0, 85, 0);"));
    check_ascii->setChecked(true);
    // The box stays empty until retranslateUi fills it, as do combo_coding and combo_type.
    combo_bpp = placed<QComboBox>(widget_img, "combo_bpp", QRect(340, 13, 69, 25));
    label_bpp = placed<QLabel>(widget_img, "label_bpp", QRect(280, 10, 60, 31));
    label_bpp->setFont(font12Normal);
    label_bpp->setStyleSheet(QStringLiteral("color: rgb(170, 0, 0);"));
    // This field reaches furthest right and so decides the pane's least width. Unscaled, it starts
    // at 280 and is 331 wide; QRect::right() gives 610, the last pixel inside, and the + 1 below
    // makes that a width of 611. The measurement has to follow the placing of the controls.
    lineEdit_fontName = placed<QLineEdit>(widget_img, "lineEdit_fontName", QRect(280, 87, 331, 31));
    lineEdit_fontName->setFont(font12);
    label_fontName = placed<QLabel>(widget_img, "label_fontName", QRect(131, 86, 131, 31));
    label_fontName->setFont(font12);
    label_fontName->setStyleSheet(QStringLiteral("color: rgb(85, 0, 127);"));
    spin_fontH = placed<QSpinBox>(widget_img, "spin_fontH", QRect(217, 10, 60, 31));
    spin_fontH->setReadOnly(false);
    // The maximum goes before the value: a spin box starts with the range 0 to 99 and setValue
    // cuts to the range, so in the other order a larger value would end up as 99.
    spin_fontH->setMaximum(GlyphHeightMax);
    spin_fontH->setValue(GlyphHeightMax);
    // The caption ends exactly where its spin box begins: 131 + 86 = 217. Widening it means moving
    // the spin box as well.
    label_fontH = placed<QLabel>(widget_img, "label_fontH", QRect(131, 10, 86, 31));
    label_fontH->setFont(font12);
    label_vh = placed<QLabel>(widget_img, "label_vh", QRect(131, 48, 86, 31));
    label_vh->setFont(font12);
    spin_vh = placed<QSpinBox>(widget_img, "spin_vh", QRect(217, 50, 60, 31));
    // The range reaches equally far to both sides of 0, and the box keeps its initial value 0,
    // which is no shift.
    spin_vh->setMinimum(-VerticalOffsetLimit);
    spin_vh->setMaximum(VerticalOffsetLimit);
    label_coding = placed<QLabel>(widget_img, "label_coding", QRect(283, 51, 57, 21));
    label_coding->setFont(font12);
    // This row leaves no gaps: the box ends at 340 + 92 = 432, where label_type starts, and that
    // ends at 432 + 51 = 483, where combo_type starts. A change to one width moves everything to
    // its right.
    combo_coding = placed<QComboBox>(widget_img, "combo_coding", QRect(340, 49, 92, 25));
    combo_type = placed<QComboBox>(widget_img, "combo_type", QRect(483, 49, 127, 25));
    label_type = placed<QLabel>(widget_img, "label_type", QRect(432, 50, 51, 21));
    label_type->setFont(font12);
    verticalLayout_2->addWidget(widget_img);
    // The settings area keeps its own minimum, but the pane it fills is never narrower than its
    // fixed-place controls reach, whatever the desktop's font makes of the buttons below it: an
    // empty item of that width, which takes no height and no spacing, in the pane's layout.
    verticalLayout_2->addItem(new QSpacerItem(widget_img->childrenRect().right() + 1, 0,
                                              QSizePolicy::Minimum, QSizePolicy::Fixed));

    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setSpacing(dpiScaled(6));
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    btn_save = createButton(layoutWidget1, "btn_save", 200);
    horizontalLayout_3->addWidget(btn_save);
    btn_copy = createButton(layoutWidget1, "btn_copy", 200);
    horizontalLayout_3->addWidget(btn_copy);
    btn_convert = createButton(layoutWidget1, "btn_convert", 200);
    horizontalLayout_3->addWidget(btn_convert);
    horizontalSpacer_3 = createSpacer();
    horizontalLayout_3->addItem(horizontalSpacer_3);
    verticalLayout_2->addLayout(horizontalLayout_3);
    splitter->addWidget(layoutWidget1);

    verticalLayout_3->addWidget(splitter);
    // The window takes over the central widget here, and with it the splitter and both panes.
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(dpiScaled(QRect(0, 0, 1101, 27)));
    menuBar->setFont(font12);
    // Having menuBar as parent makes the bar own the menu but does not show it there; that takes
    // the addAction of its menuAction below.
    menu_file = new QMenu(menuBar);
    menu_file->setObjectName(QStringLiteral("menu_file"));
    menu_file->setFont(font12);
    menu_help = new QMenu(menuBar);
    menu_help->setObjectName(QStringLiteral("menu_help"));
    menu_help->setFont(font12);
    menu_set = new QMenu(menuBar);
    menu_set->setObjectName(QStringLiteral("menu_set"));
    menu_set->setFont(font12);
    menu_charset = new QMenu(menu_set);
    menu_charset->setObjectName(QStringLiteral("menu_charset"));
    menu_charset->setFont(font12);
    // One item per built-in set; the item's data is the set's name.
    for (const BuiltInCharset &set : builtInCharsets()) {
        // The menu owns these items and no member points to them; they are reached through
        // menu_charset or by object name. Their texts are set here, and retranslateUi changes the
        // submenu's title but not its items.
        QAction *item = menu_charset->addAction(set.menuText);
        item->setObjectName(QStringLiteral("action_charset_") + set.name);
        item->setData(set.name);
    }
    window->setMenuBar(menuBar);

    // The order of these calls is the order on screen, so the settings menu comes before help
    // although it was created after it.
    menuBar->addAction(menu_file->menuAction());
    menuBar->addAction(menu_set->menuAction());
    menuBar->addAction(menu_help->menuAction());
    menu_file->addAction(action_addFromFiles);
    menu_file->addAction(action_addFromFolder);
    menu_file->addAction(action_loadFontFile);
    menu_file->addSeparator();
    menu_file->addAction(action_save);
    menu_file->addAction(action_exit);
    menu_set->addAction(action_outfont);
    menu_set->addAction(action_extFun);
    menu_set->addAction(action_anti);
    menu_set->addAction(action_preview);
    menu_set->addAction(action_fontSources);
    menu_set->addAction(action_glyphEdit);
    menu_set->addSeparator();
    menu_set->addAction(menu_charset->menuAction());
    menu_help->addAction(action_note);
    menu_help->addAction(action_about);

    // Needs every member to exist, and runs before the slots are connected: filling the selectors
    // and setting the font name emit change signals, which would otherwise reach the window's
    // slots while it is still being built.
    retranslateUi(window);

    // Connects slots of the window named on_, object name, underscore and signal name to the
    // matching children. It searches the objects present at this moment, so a widget created later
    // would need its own connect.
    QMetaObject::connectSlotsByName(window);
}

namespace {

// The text is both the lookup key and the fallback shown when no translation is found. It is read
// as UTF-8, so this source has to be stored in that encoding.
QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text, nullptr);
}

} // namespace

// Can be called again when the language changes, but it does more than set captions: the font name
// goes back to myFont and the three selectors to their first entries. By then slots may be
// connected and will see those changes. The input text, the spin boxes and the check box keep
// their values.
void MainWindow::retranslateUi(QMainWindow *window)
{
    // The form class is not a QObject and has no tr() of its own, so the name stands for the
    // function above.
    const auto tr = translated;
    // The version is appended outside the translated text, so a new version does not change the
    // lookup key.
    window->setWindowTitle(tr("Quorva字体生成器") + QLatin1Char(' ') + FixedText::versionText());
    action_note->setText(tr("使用说明"));
    action_save->setText(tr("保存"));
    action_exit->setText(tr("退出"));
    action_about->setText(tr("关于"));
    action_outfont->setText(tr("设置输出框字体"));
    action_extFun->setText(tr("设置外部字体读取函数"));
    action_extFun->setToolTip(tr("设置外部字体读取函数"));
    action_anti->setText(tr("设置抗锯齿属性"));
    action_addFromFiles->setText(tr("从文件加入文字..."));
    action_addFromFolder->setText(tr("从文件夹加入文字..."));
    action_preview->setText(tr("预览"));
    action_loadFontFile->setText(tr("从文件加载字体..."));
    action_fontSources->setText(tr("字体来源..."));
    action_glyphEdit->setText(tr("字模编辑..."));
    // The adjacent literals join into one key holding both languages, so an edit to any piece
    // changes the key for the whole tip.
    action_glyphEdit->setToolTip(tr("编辑一个字符的字模（也可在预览中双击字符）\n"
                                    "Edit one character's glyph (or double-click it in the "
                                    "preview)"));
    label->setText(tr("请输入文字:"));
    btn_font->setText(tr("选择字体"));
    btn_clrText->setText(tr("清空文字"));
    btn_delRepeat->setText(tr("清除重复"));
    btn_delAscii->setText(tr("清除英文与数字"));
    btn_comHz->setText(tr("加入常用汉字"));
    btn_allHz->setText(tr("加入所有汉字"));
    label_2->setText(tr("转换结果:"));
    label_img->setText(QString());
    check_ascii->setText(tr("自动加入英文和数字"));
    // Without the clear a second call would list 1, 2, 4, 1, 2, 4. The entry at index i is 1 << i
    // bits, so index 2 is 4 bits.
    combo_bpp->clear();
    combo_bpp->insertItems(0, QStringList() << tr("1") << tr("2") << tr("4"));
    label_bpp->setText(tr("抗锯齿:"));
    lineEdit_fontName->setText(tr("myFont"));
    label_fontName->setText(tr("请输入字体名字:"));
    label_fontH->setText(tr("字模高度："));
    label_vh->setText(tr("垂直偏移："));
    label_coding->setText(tr("编码："));
    combo_coding->clear();
    combo_coding->insertItems(0, QStringList() << tr("unicode"));
    fillTypeSelector(combo_type);
    label_type->setText(tr("类型："));

    // The settings area: a caption says the same as the control it names.
    label_img->setToolTip(tr("最后转换的字符，用转换的字体画出\n"
                             "The last character converted, drawn in the conversion font"));
    const QString heightTip = tr("字模的像素行数，少于字体高度时取中间的行；999 = 字体本身的高度\n"
                                 "Rows of pixels per glyph, the middle rows when fewer than the "
                                 "font's; 999 = the font's own height");
    spin_fontH->setToolTip(heightTip);
    label_fontH->setToolTip(heightTip);
    const QString offsetTip = tr("字符在字模的行中上下移动的像素数，正数向下\n"
                                 "Moves the characters within the glyph's rows by this many "
                                 "pixels; positive moves them down");
    spin_vh->setToolTip(offsetTip);
    label_vh->setToolTip(offsetTip);
    // The levels are 2 to the power of the bits: 2 bits give 4, 4 bits give 16. A glyph of 16 x 16
    // pixels has 256 pixels and takes 32, 64 or 128 bytes.
    const QString bppTip = tr("每像素位数：1 = 黑白，2 = 4级灰度，4 = 16级灰度（抗锯齿）；"
                              "2和4的点阵约占1的2倍和4倍闪存\n"
                              "Bits per pixel: 1 = black and white, 2 = 4 grey levels, 4 = 16 "
                              "(smooth edges); 2 and 4 take about 2x and 4x the bitmap flash of 1");
    combo_bpp->setToolTip(bppTip);
    label_bpp->setToolTip(bppTip);
    const QString codingTip = tr("表格按字符的16位Unicode编码存放和查找字符\n"
                                 "The tables keep and look up characters by their 16-bit Unicode "
                                 "code");
    combo_coding->setToolTip(codingTip);
    label_coding->setToolTip(codingTip);
    // This tip belongs to the closed selector; the items carry their own, set by fillTypeSelector.
    const QString typeTip
        = tr("生成的字体文件的类型；各项的提示说明用途和闪存占用，“预览”给出字节数\n"
             "The kind of font file; each item's tip says what it is for and "
             "its flash, the preview gives the bytes");
    combo_type->setToolTip(typeTip);
    label_type->setToolTip(typeTip);
    // The range counts both ends: 0x7F - 0x20 + 1 = 96.
    check_ascii->setToolTip(tr("在文字前加入U+0020至U+007F的96个英文字母、数字和符号\n"
                               "Puts the 96 characters U+0020 to U+007F (letters, digits, signs) "
                               "before the text"));
    const QString nameTip
        = tr("生成代码中字体的名字，须为C语言标识符：myFont 得到 myFont_init() 等\n"
             "The font's name in the generated code, a C identifier: myFont "
             "gives myFont_init() and so on");
    lineEdit_fontName->setToolTip(nameTip);
    label_fontName->setToolTip(nameTip);
    btn_save->setText(tr("保存"));
    btn_copy->setText(tr("复制"));
    btn_convert->setText(tr("开始转换"));
    menu_file->setTitle(tr("文件"));
    menu_help->setTitle(tr("帮助"));
    menu_set->setTitle(tr("设置"));
    menu_charset->setTitle(tr("加入字符集"));
}

} // namespace Ui
