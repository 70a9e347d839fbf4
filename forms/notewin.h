// The usage-notes dialog: six steps through a conversion, read-only.
#pragma once

#include <QDialog>

namespace Ui {
class NoteWin;
}

class NoteWin : public QDialog
{
    Q_OBJECT

public:
    explicit NoteWin(QWidget *parent = nullptr);
    ~NoteWin() override;

private:
    Ui::NoteWin *ui;
};
