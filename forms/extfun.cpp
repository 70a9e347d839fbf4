// The external read-function dialog's form and behaviour: two edits with examples and "确定".
#include "extfun.h"

#include "formscale.h"

#include "buttonstyle.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Ui {

// Builds a fixed-size dialog in which two lines of code text are typed, and hands them back as
// they stand. setupUi creates and places the widgets, retranslateUi fills in their texts, and the
// dialog's constructor then puts in the caller's values. The button's click reaches
// on_btn_ok_clicked by object name and accepts the dialog; the caller reads incText and funText
// while the dialog object still exists.
class ExtFun
{
public:
    QLineEdit *edit_inc;
    QLineEdit *edit_fun;
    QLabel *label;
    QLabel *label_2;
    QPushButton *btn_ok;

    // Creates the widgets as children of the dialog, which therefore owns them. The names must be
    // set before the style sheet and connectSlotsByName use them, and the widgets must exist
    // before retranslateUi writes to them.
    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("ExtFun"));
        // Lengths are given for 96 DPI: at 144 DPI, 600 x 202 becomes 900 x 303.
        dialog->resize(dpiScaled(QSize(600, 202)));

        QFont codeFont;
        codeFont.setFamily(QStringLiteral("Courier New"));
        edit_inc = new QLineEdit(dialog);
        edit_inc->setObjectName(QStringLiteral("edit_inc"));
        edit_inc->setGeometry(dpiScaled(QRect(122, 30, 451, 31)));
        edit_inc->setFont(codeFont);
        edit_fun = new QLineEdit(dialog);
        edit_fun->setObjectName(QStringLiteral("edit_fun"));
        edit_fun->setGeometry(dpiScaled(QRect(125, 80, 446, 31))); // right of its label's text
        edit_fun->setFont(codeFont);

        QFont labelFont;
        labelFont.setPointSize(12);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setGeometry(dpiScaled(QRect(40, 30, 81, 31)));
        label->setFont(labelFont);
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setGeometry(dpiScaled(QRect(40, 80, 85, 31)));
        label_2->setFont(labelFont);

        btn_ok = new QPushButton(dialog);
        btn_ok->setObjectName(QStringLiteral("btn_ok"));
        btn_ok->setGeometry(dpiScaled(QRect(200, 130, 201, 41)));
        QFont buttonFont;
        buttonFont.setBold(true);
        buttonFont.setItalic(false);
        btn_ok->setFont(buttonFont);
        btn_ok->setStyleSheet(buttonStyleSheet(btn_ok->objectName(), formDpi()));

        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        const auto tr
            = [](const char *text) { return QCoreApplication::translate("ExtFun", text, nullptr); };
        dialog->setWindowTitle(tr("设置外部字体驱动函数"));
        edit_inc->setPlaceholderText(tr("#include \"w25q64.h\""));
        edit_fun->setInputMask(QString());
        edit_fun->setPlaceholderText(tr("memcpy(g_font_buf,pFontAddr+offset,size);"));
        label->setText(tr("头文件："));
        label_2->setText(tr("驱动函数："));
        btn_ok->setText(tr("确定"));
    }
};

} // namespace Ui

ExtFun::ExtFun(QWidget *parent, const QString &incText, const QString &funText)
    : QDialog(parent)
    , ui(new Ui::ExtFun)
{
    ui->setupUi(this);
    // Comes after setupUi, since it locks whatever size the dialog has at this moment.
    setFixedSize(size());
    keepOnScreen(this);
    if (!incText.isEmpty())
        ui->edit_inc->setText(incText);
    if (!funText.isEmpty())
        ui->edit_fun->setText(funText);
}

// Frees only the plain struct of pointers; the widgets are children of the dialog and go with it
// in the base destructor.
ExtFun::~ExtFun()
{
    delete ui;
}

QString ExtFun::incText() const
{
    return ui->edit_inc->text();
}

QString ExtFun::funText() const
{
    return ui->edit_fun->text();
}

void ExtFun::on_btn_ok_clicked()
{
    accept();
}
