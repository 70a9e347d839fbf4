// The main window's form: every widget, layout, menu and action, built in a fixed order.
#pragma once

#include <QtWidgets>

namespace Ui {

// Holds plain pointers to the parts of the main window, so that the window's code can reach them
// by name. setupUi creates the parts and sets the pointers, which have no usable value before
// that, and ends by having retranslateUi put in the texts. The class deletes nothing: the objects
// belong to the window's Qt tree, so the pointers must not be used once the window is gone.
class MainWindow
{
public:
    QAction *action_note;
    QAction *action_save;
    QAction *action_exit;
    QAction *action_about;
    QAction *action_outfont;
    QAction *action_extFun;
    QAction *action_anti;
    QAction *action_addFromFiles;
    QAction *action_addFromFolder;
    QAction *action_preview;
    QAction *action_loadFontFile;
    QAction *action_fontSources;
    QAction *action_glyphEdit;
    QWidget *centralWidget;
    QVBoxLayout *verticalLayout_3;
    QSplitter *splitter;
    QWidget *layoutWidget;
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QPlainTextEdit *pte_input;
    QHBoxLayout *horizontalLayout;
    QPushButton *btn_font;
    QPushButton *btn_clrText;
    // Spacers are layout items, not widgets: they have no object name and cannot be found with
    // findChild.
    QSpacerItem *horizontalSpacer;
    QHBoxLayout *horizontalLayout_2;
    QPushButton *btn_delRepeat;
    QPushButton *btn_delAscii;
    QSpacerItem *horizontalSpacer_2;
    QHBoxLayout *horizontalLayout_4;
    QPushButton *btn_comHz;
    QPushButton *btn_allHz;
    QSpacerItem *horizontalSpacer_4;
    QWidget *layoutWidget1;
    QVBoxLayout *verticalLayout_2;
    QLabel *label_2;
    QPlainTextEdit *tb_output;
    QWidget *widget_img;
    QLabel *label_img;
    QCheckBox *check_ascii;
    QComboBox *combo_bpp;
    QLabel *label_bpp;
    QLineEdit *lineEdit_fontName;
    QLabel *label_fontName;
    QSpinBox *spin_fontH;
    QLabel *label_fontH;
    QLabel *label_vh;
    QSpinBox *spin_vh;
    QLabel *label_coding;
    QComboBox *combo_coding;
    QComboBox *combo_type;
    QLabel *label_type;
    QHBoxLayout *horizontalLayout_3;
    QPushButton *btn_save;
    QPushButton *btn_copy;
    QPushButton *btn_convert;
    QSpacerItem *horizontalSpacer_3;
    QMenuBar *menuBar;
    QMenu *menu_file;
    QMenu *menu_help;
    QMenu *menu_set;
    QMenu *menu_charset;

    void setupUi(QMainWindow *window);
    // Relies on setupUi having run, since it uses the members without checking them.
    void retranslateUi(QMainWindow *window);
};

} // namespace Ui
