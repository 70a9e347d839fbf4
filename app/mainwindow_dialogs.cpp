// Menu commands that open the tool's dialogs or close the window.
#include "mainwindow.h"

#include "forms/mainwindowform.h"

void MainWindow::on_action_exit_triggered()
{
    close();
}

void MainWindow::on_action_about_triggered() {}

void MainWindow::on_action_note_triggered() {}

void MainWindow::on_action_extFun_triggered() {}

void MainWindow::on_action_anti_triggered() {}
