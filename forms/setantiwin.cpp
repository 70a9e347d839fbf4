// The coverage-mode dialog's form and behaviour: a mode list, its help text and "确定".
#include "setantiwin.h"

#include "formscale.h"

#include "buttonstyle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTextBrowser>

namespace Ui {

// Lays out a small dialog for choosing one of four ways to turn the red, green and blue coverage
// into a single value, with a help text below the list. setupUi() creates and names the widgets,
// fills in their texts through retranslateUi() and then connects the button by name. The
// constructor selects the given mode afterwards, and selection() reads the list's current index,
// so a mode is simply a position in the list. The order of the entries must therefore stay as it
// is.
class SetAntiWin
{
public:
    QComboBox *combo_anti;
    QTextBrowser *textBrowser;
    QPushButton *btn_ok;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("SetAntiWin"));
        // The geometry is fixed and there is no layout, so the widgets do not follow a resized
        // dialog. In unscaled units the list ends at 41, the text runs from 50 to 411 and the
        // button from 420 to 461, within a height of 471. A change to one height means moving what
        // lies below it.
        dialog->resize(dpiScaled(QSize(571, 471)));
        QFont dialogFont;
        dialogFont.setPointSize(12);
        dialog->setFont(dialogFont);

        combo_anti = new QComboBox(dialog);
        combo_anti->setObjectName(QStringLiteral("combo_anti"));
        combo_anti->setGeometry(dpiScaled(QRect(20, 10, 531, 31)));
        textBrowser = new QTextBrowser(dialog);
        textBrowser->setObjectName(QStringLiteral("textBrowser"));
        textBrowser->setGeometry(dpiScaled(QRect(20, 50, 531, 361)));
        btn_ok = new QPushButton(dialog);
        btn_ok->setObjectName(QStringLiteral("btn_ok"));
        btn_ok->setGeometry(dpiScaled(QRect(20, 420, 531, 41)));
        // The style sheet is built from the object name, so the name must be set before this line.
        btn_ok->setStyleSheet(buttonStyleSheet(btn_ok->objectName(), formDpi()));

        retranslateUi(dialog);
        // Finds on_btn_ok_clicked() through the name "btn_ok", so it has to come after the widgets
        // are created and named.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        // This class is not a QObject and inherits no tr(); the lambda looks texts up in the
        // "SetAntiWin" context.
        const auto tr = [](const char *text) {
            return QCoreApplication::translate("SetAntiWin", text, nullptr);
        };
        dialog->setWindowTitle(tr("设置抗锯齿属性"));
        // Keeps a repeated call from doubling the entries, but also drops the current selection,
        // so a caller that wants to keep the mode must set it again.
        combo_anti->clear();
        combo_anti->insertItems(0,
            QStringList() << tr("1、使用红绿蓝3色透明值的平均值（默认）")
                          << tr("2、使用红绿蓝3色透明值中的中间值")
                          << tr("3、使用红绿蓝3色透明值中的最大值")
                          << tr("4、使用红绿蓝3色透明值中，最大2个值的平均值"));
        // The whole page is one source text and thus one lookup key: changing any part of it
        // detaches existing translations. Its numbered headings repeat the list entries above and
        // have to be changed along with them.
        textBrowser->setHtml(tr(
            R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd">
<html><head><meta name="qrichtext" content="1" /><style type="text/css">
p, li { white-space: pre-wrap; }
</style></head><body style=" font-family:'SimSun'; font-size:12pt; font-weight:400; font-style:normal;">
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" color:#ff5500;">透明值说明，0代表全透明，FF代码不透明。</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" color:#ff5500;">透明值越大，画的点就越清晰。</span></p>
<p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><br /></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:14pt; font-weight:600; color:#aa007f;">说明：</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-weight:600; color:#000000;">1、使用红绿蓝3色透明值的平均值（默认）</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;">实际测试发现使用平均值生成的字体比较漂亮，一般用这个就好。</p>
<p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><br /></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-weight:600;">2、使用红绿蓝3色透明值中的中间值</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;">中间值感觉和平均值差不多，一般不用。</p>
<p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><br /></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-weight:600;">3、使用红绿蓝3色透明值中的最大值</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;">有部分字体生成的抗锯齿字模会比较模糊，如思源黑体，可以使用此项。</p>
<p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><br /></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-weight:600;">4、使用红绿蓝3色透明值中，最大2个值的平均值</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;">介于中值和最大值之间。</p>
<p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><br /></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:14pt; font-weight:600; color:#aa007f;">注：</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;">一般情况使用默认的就好，如果模糊，可以使用最大值。</p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;">具体可生成字模对比。</p></body></html>)"));
        btn_ok->setText(tr("确定"));
    }
};

} // namespace Ui

SetAntiWin::SetAntiWin(QWidget *parent, int mode)
    : QDialog(parent)
    , ui(new Ui::SetAntiWin)
{
    ui->setupUi(this);
    // Must follow setupUi(), which fills the list; before that there would be no entry to select.
    // Mode 2, for example, selects the third entry, the maximum of the three values.
    ui->combo_anti->setCurrentIndex(mode);
    keepOnScreen(this);
}

SetAntiWin::~SetAntiWin()
{
    // Frees just the holder of the pointers; the widgets are children of the dialog and are
    // deleted by QObject.
    delete ui;
}

int SetAntiWin::selection() const
{
    return ui->combo_anti->currentIndex();
}

void SetAntiWin::on_btn_ok_clicked()
{
    // close() ends the dialog by way of reject(), so exec() returns Rejected here as it does for
    // the title bar's close button. A caller cannot tell the two apart by that result and reads
    // the choice from selection().
    close();
}
