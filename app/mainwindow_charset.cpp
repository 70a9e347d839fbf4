// Commands that shape the set of characters in the input box.
#include "mainwindow.h"

#include "forms/mainwindowform.h"

void MainWindow::on_btn_clrText_clicked()
{
    ui->pte_input->clear();
}

void MainWindow::on_btn_delAscii_clicked() {}

void MainWindow::on_btn_delRepeat_clicked() {}

void MainWindow::on_btn_comHz_clicked() {}

void MainWindow::on_btn_allHz_clicked() {}
