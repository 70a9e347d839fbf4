// The coverage-mode dialog: picks how a pixel's red, green and blue become one coverage value.
#pragma once

#include <QDialog>

namespace Ui {
class SetAntiWin;
}

class SetAntiWin : public QDialog
{
    Q_OBJECT

public:
    // Opens showing the given mode; a mode the list does not hold shows no item.
    SetAntiWin(QWidget *parent, int mode);
    ~SetAntiWin() override;

    // The mode now shown in the list (0..3), or -1 when none is shown.
    int selection() const;

private slots:
    void on_btn_ok_clicked();

private:
    Ui::SetAntiWin *ui;
};
