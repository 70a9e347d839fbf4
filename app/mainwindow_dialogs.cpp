// Menu commands that open the tool's dialogs or close the window.
#include "mainwindow.h"

#include "about.h"
#include "extfun.h"
#include "notewin.h"
#include "setantiwin.h"

void MainWindow::on_action_exit_triggered()
{
    close();
}

void MainWindow::on_action_about_triggered()
{
    About dialog(this);
    dialog.exec();
}

void MainWindow::on_action_note_triggered()
{
    NoteWin dialog(this);
    dialog.exec();
}

// There is no cancel: however the dialog is closed, the texts in its edits are kept.
void MainWindow::on_action_extFun_triggered()
{
    ExtFun dialog(this, m_settings.IncText, m_settings.FunText);
    dialog.exec();
    m_settings.IncText = dialog.incText();
    m_settings.FunText = dialog.funText();
    showOutputSummary();
}

// However the dialog is closed, the mode it shows applies. A mode it cannot show (from a
// hand-edited settings file) leaves it with no item, and then mode 0 applies.
void MainWindow::on_action_anti_triggered()
{
    SetAntiWin dialog(this, m_settings.FunSel);
    dialog.exec();
    setCoverageMode(dialog.selection());
}
