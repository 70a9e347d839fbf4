// Commands that shape the set of characters in the input box, one 16-bit code unit at a time.
#include "mainwindow.h"

#include "charsetlists.h"
#include "mainwindowform.h"

#include <vector>

namespace {

constexpr ushort FirstHanzi = 0x4E00;
constexpr ushort LastHanzi = 0x9FA5;

} // namespace

void MainWindow::on_btn_clrText_clicked()
{
    ui->pte_input->clear();
}

// Everything up to U+007F goes: letters, digits, spaces, punctuation, tabs and line feeds.
void MainWindow::on_btn_delAscii_clicked()
{
    const QString text = ui->pte_input->document()->toPlainText();
    QString kept;
    kept.reserve(text.size());
    for (const QChar unit : text) {
        if (unit.unicode() > 0x7F)
            kept.append(unit);
    }
    ui->pte_input->clear();
    ui->pte_input->appendPlainText(kept);
}

// Keeps the first occurrence of each unit in its place; line feeds and spaces count as units.
void MainWindow::on_btn_delRepeat_clicked()
{
    const QString text = ui->pte_input->document()->toPlainText();
    std::vector<bool> seen(0x10000, false);
    QString kept;
    kept.reserve(text.size());
    for (const QChar unit : text) {
        if (seen[unit.unicode()])
            continue;
        seen[unit.unicode()] = true;
        kept.append(unit);
    }
    ui->pte_input->clear();
    ui->pte_input->appendPlainText(kept);
}

// Every GB 2312 hanzi, levels 1 and 2, in code order: the list "加入字符集" also offers.
void MainWindow::on_btn_comHz_clicked()
{
    ui->pte_input->appendPlainText(gb2312Hanzi());
}

void MainWindow::on_btn_allHz_clicked()
{
    QString all;
    all.reserve(LastHanzi - FirstHanzi + 1);
    for (ushort unit = FirstHanzi; unit <= LastHanzi; ++unit)
        all.append(QChar(unit));
    ui->pte_input->appendPlainText(all);
}
