// The external read-function dialog: edits the header line and the driver-function statement.
#pragma once

#include <QDialog>

namespace Ui {
class ExtFun;
}

class ExtFun : public QDialog
{
    Q_OBJECT

public:
    // An empty text leaves its edit empty, so that its example shows greyed.
    ExtFun(QWidget *parent, const QString &incText, const QString &funText);
    ~ExtFun() override;

    // The texts as they stand in the edits; never the greyed examples.
    QString incText() const;
    QString funText() const;

private slots:
    void on_btn_ok_clicked();

private:
    Ui::ExtFun *ui;
};
