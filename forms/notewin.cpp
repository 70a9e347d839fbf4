// The usage-notes dialog's form: one text browser filling the dialog.
#include "notewin.h"

#include "formscale.h"

#include <QCoreApplication>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Ui {

// Lays out a dialog with a single text browser and fills it with usage notes in HTML. The dialog's
// constructor creates this form, and setupUi builds the widgets, sets the texts and connects slots
// by name, in that order. The widgets belong to the dialog, while the dialog's destructor deletes
// the form object itself.
class NoteWin
{
public:
    QVBoxLayout *verticalLayout;
    QTextBrowser *tb_note;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("NoteWin"));
        dialog->resize(dpiScaled(QSize(800, 600)));

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        tb_note = new QTextBrowser(dialog);
        tb_note->setObjectName(QStringLiteral("tb_note"));
        QFont noteFont;
        // This is the base size; the text spans in the HTML set 12 points for themselves.
        noteFont.setPointSize(9);
        tb_note->setFont(noteFont);
        verticalLayout->addWidget(tb_note);

        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("NoteWin", "使用说明", nullptr));
        // The whole page is one lookup key under the context NoteWin, so changing a single
        // character, even in the markup, makes it a different key. The raw string lets the
        // attributes keep their quotes unescaped.
        tb_note->setHtml(QCoreApplication::translate("NoteWin",
            R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd">
<html><head><meta name="qrichtext" content="1" /><style type="text/css">
p, li { white-space: pre-wrap; }
</style></head><body style=" font-family:'SimSun'; font-size:9pt; font-weight:400; font-style:normal;">
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:12pt; font-weight:600; color:#aa007f;">工具使用说明：</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:12pt;">1、左侧输入待转换的文字，支持输入多国文字，支持抗锯齿。</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:12pt;">2、选择合适的字体和大小。</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:12pt;">3、设置字模的高度和偏移与抗锯齿，1表示无抗锯齿。</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:12pt;">4、设置编码格式，并输入字体名字。</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:12pt;">5、点击开始转换。</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:12pt;">6、保存文件或是直接复制代码到C文件。</span></p></body></html>)",
            nullptr));
    }
};

} // namespace Ui

NoteWin::NoteWin(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::NoteWin)
{
    // Gives the dialog its initial size, so it comes before keepOnScreen.
    ui->setupUi(this);
    keepOnScreen(this);
}

NoteWin::~NoteWin()
{
    // Frees just the set of pointers; the layout and the browser go afterwards with the dialog,
    // their parent. The delete has to be in this file, because the header only declares
    // Ui::NoteWin.
    delete ui;
}
