// "设置" → "字体来源...": the main font and the extra source fonts of a conversion, each with its
// size, offset, characters and rule, and how many of the input's characters each gives.
#pragma once

#include "fontsources.h"
#include "sourcefonts.h"

#include <QDialog>
#include <QFont>
#include <QVector>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

class FontSourcesWin : public QDialog
{
    Q_OBJECT

public:
    // mainFont is the conversion font (shown read-only in the first row), characters those the
    // conversion takes.
    FontSourcesWin(QWidget *parent, const QFont &mainFont, const QVector<FontSource> &sources,
                   const QString &characters);
    ~FontSourcesWin() override;

    QVector<FontSource> sources() const { return m_sources; }
    void setSources(const QVector<FontSource> &sources);

    // Adds a source at the end, chosen as the buttons choose it.
    void addFamilySource(const QString &family, const QString &style);
    void addFileSource(const QString &path);

    // Where the add buttons get their font; by default the font dialog and the file dialog.
    // Return false or an empty path when the user cancels.
    using FamilyProvider = std::function<bool(QString &family, QString &style)>;
    using FileProvider = std::function<QString()>;
    void setFamilyProvider(FamilyProvider provider) { m_familyProvider = std::move(provider); }
    void setFileProvider(FileProvider provider) { m_fileProvider = std::move(provider); }

    // What the dialog says now: each row's count text (main font first) and the missing line.
    QStringList givesTexts() const;
    QString missingText() const;
    // The line about the characters the sources list and the input lacks (empty when none is),
    // and those characters, which "加入输入" adds.
    QString lackingText() const;
    QString lackingCharacters() const { return m_lacking; }

signals:
    // "加入输入": the characters go to the end of the input; the counts take them at once.
    void charactersAdded(const QString &characters);

private slots:
    void on_btn_addFamily_clicked();
    void on_btn_addFile_clicked();
    void on_btn_remove_clicked();
    void on_btn_up_clicked();
    void on_btn_down_clicked();
    void on_btn_addLacking_clicked();

private:
    void rebuildTable();
    void recount();
    void showLacking(const QVector<LoadedFontSource> &loaded);
    int selectedSource() const; // index into m_sources, -1 for the main row or none
    void selectSource(int index);

    QFont m_mainFont;
    QString m_characters;
    QVector<FontSource> m_sources;
    FamilyProvider m_familyProvider;
    FileProvider m_fileProvider;

    QTableWidget *table_sources;
    QPushButton *btn_addFamily;
    QPushButton *btn_addFile;
    QPushButton *btn_remove;
    QPushButton *btn_up;
    QPushButton *btn_down;
    QLabel *label_missing;
    QLabel *label_lacking;
    QPushButton *btn_addLacking;
    QString m_lacking; // listed by a source, drawn by its font, not among m_characters
};
