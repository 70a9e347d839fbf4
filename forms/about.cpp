// The about box's form: four text labels and the logo, at fixed positions, and the licence line
// below them.
#include "about.h"

#include "formscale.h"
#include "fixedtext.h"

#include <QCoreApplication>
#include <QLabel>

namespace Ui {

// Builds the about dialog and ties its form to the dialog's lifetime. setupUi creates, places and
// styles the labels, then has retranslateUi fill in their texts. The labels are children of the
// dialog, which frees them, so this class holds plain pointers and deletes nothing.
class About
{
public:
    QLabel *label;
    QLabel *label_4;
    QLabel *label_3;
    QLabel *label_2;
    QLabel *label_aboutlogo;
    QLabel *label_licence;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("About"));
        // Sizes and positions are design units passed through dpiScaled. There is no layout, so a
        // changed rectangle has to fit by hand: the contact line ends at 240 + 281 = 521 of 533.
        dialog->resize(dpiScaled(QSize(533, 342)));

        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setGeometry(dpiScaled(QRect(240, 60, 251, 40)));
        QFont titleFont;
        titleFont.setFamily(QStringLiteral("Courier New"));
        titleFont.setPointSize(20);
        label->setFont(titleFont);
        label->setStyleSheet(QStringLiteral("color: rgb(0, 170, 0);"));

        // Shared by the four lines under the title; setFont keeps its own copy.
        QFont lineFont;
        lineFont.setPointSize(20);
        label_4 = new QLabel(dialog);
        label_4->setObjectName(QStringLiteral("label_4"));
        // Wider than the other lines: room for the contact's address.
        label_4->setGeometry(dpiScaled(QRect(240, 210, 281, 40)));
        label_4->setFont(lineFont);
        label_4->setStyleSheet(QStringLiteral("color: rgb(85, 0, 0);"));
        label_3 = new QLabel(dialog);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setGeometry(dpiScaled(QRect(240, 160, 251, 40)));
        label_3->setFont(lineFont);
        label_3->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setGeometry(dpiScaled(QRect(240, 110, 251, 40)));
        label_2->setFont(lineFont);
        label_2->setStyleSheet(QStringLiteral("color: rgb(255, 85, 0);"));

        label_aboutlogo = new QLabel(dialog);
        label_aboutlogo->setObjectName(QStringLiteral("label_aboutlogo"));
        label_aboutlogo->setGeometry(dpiScaled(QRect(40, 80, 128, 128)));
        label_aboutlogo->setStyleSheet(QStringLiteral("background-image: url(:/pic/logo.png);"));

        // The licence, one line under the contact line (LICENSE at the project's root).
        label_licence = new QLabel(dialog);
        label_licence->setObjectName(QStringLiteral("label_licence"));
        label_licence->setGeometry(dpiScaled(QRect(240, 260, 251, 40)));
        label_licence->setFont(lineFont);
        label_licence->setStyleSheet(QStringLiteral("color: rgb(85, 85, 85);"));

        // Has to follow the creation of every label, since it writes through all of their
        // pointers.
        retranslateUi(dialog);
        // Matches slots to children by object name, so it comes after the names are set.
        QMetaObject::connectSlotsByName(dialog);
    }

    // Changes texts only, so it can run again after a change of language without rebuilding the
    // form.
    void retranslateUi(QDialog *dialog)
    {
        const auto tr
            = [](const char *text) { return QCoreApplication::translate("About", text, nullptr); };
        dialog->setWindowTitle(tr("Quorva字体工具"));
        label->setText(tr("Quorva字体工具"));
        // Only the caption is looked up for translation; the value is appended as it stands.
        label_4->setText(tr("联系：") + FixedText::authorContact);
        label_3->setText(tr("作者：") + FixedText::authorName);
        // The version is the project's (CMakeLists.txt), as in the package and --version.
        label_2->setText(tr("版本：") + FixedText::versionText());
        // No text here: the logo is drawn by the style sheet's background image.
        label_aboutlogo->setText(QString());
        label_licence->setText(tr("许可：MIT"));
    }
};

} // namespace Ui

About::About(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::About)
{
    ui->setupUi(this);
    // Comes after setupUi, which gives the dialog its scaled size.
    keepOnScreen(this);
}

About::~About()
{
    // Frees the form object alone; the labels go afterwards with the dialog's base class.
    delete ui;
}
