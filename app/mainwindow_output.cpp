// Font choice, copying and saving the generated text.
#include "mainwindow.h"

#include "forms/mainwindowform.h"

void MainWindow::on_btn_font_clicked() {}

void MainWindow::on_action_outfont_triggered() {}

void MainWindow::on_btn_copy_clicked() {}

void MainWindow::on_btn_save_clicked() {}

void MainWindow::on_action_save_triggered()
{
    on_btn_save_clicked();
}
