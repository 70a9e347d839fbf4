// The font-sources dialog: a table of the main font and the extra sources, edited in place.
#include "fontsourceswin.h"

#include "formscale.h"

#include "missingreport.h"
#include "sourcefonts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// Lets the user edit an ordered list of font sources and shows how the input's characters divide
// among them. m_sources is the state that the table mirrors: row 0 is the main font and row k + 1
// is source k. The cell widgets write straight into m_sources, while adding, removing or moving a
// source changes the list first and then calls rebuildTable, because the cells' handlers hold
// indexes. rebuildTable ends in recount, which loads the fonts, assigns the characters and passes
// the loaded sources to showLacking.
enum Column { FontColumn, StyleColumn, SizeColumn, UnitColumn, OffsetColumn, CharsColumn,
              RuleColumn, GivesColumn, ColumnCount };

// A free function has no tr(), so the context is given by hand; it is the class's name, which
// keeps this string among the dialog's other translations.
QString countText(int count)
{
    return QCoreApplication::translate("FontSourcesWin", "%1个字符").arg(count);
}

} // namespace

// The edits go into the dialog's own copy of the list, and rejecting does not roll that copy back,
// so a caller has to look at the dialog's result before taking sources().
FontSourcesWin::FontSourcesWin(QWidget *parent, const QFont &mainFont,
                               const QVector<FontSource> &sources, const QString &characters)
    : QDialog(parent)
    , m_mainFont(mainFont)
    , m_characters(characters)
    , m_sources(sources)
{
    setObjectName(QStringLiteral("FontSourcesWin"));
    setWindowTitle(tr("字体来源/Font sources"));
    resize(dpiScaled(QSize(980, 420)));
    keepOnScreen(this);

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        tr("每个字符取自：第一个列出它的“覆盖”来源；否则主字体（如果有这个字符）；否则第一个列出并且有它的"
           "“补充”来源。所有字体共用主字体的基线和高度，偏移向下为正。字符：U+F240、U+F000-U+F2E0 "
           "或直接输入的字符，以空格分开；留空为全部。"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    table_sources = new QTableWidget(0, ColumnCount, this);
    table_sources->setObjectName(QStringLiteral("table_sources"));
    table_sources->setHorizontalHeaderLabels({ tr("字体"), tr("样式"), tr("大小"), tr("单位"),
                                               tr("偏移"), tr("字符"), tr("规则"), tr("提供") });
    table_sources->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_sources->setSelectionMode(QAbstractItemView::SingleSelection);
    table_sources->horizontalHeader()->setSectionResizeMode(CharsColumn, QHeaderView::Stretch);
    table_sources->verticalHeader()->setVisible(false);
    layout->addWidget(table_sources, 1);

    auto *buttons = new QHBoxLayout;
    // Takes the member pointer by reference so that it can fill it in. The object name has to
    // match the on_..._clicked slot, since that is how the click is connected at the end of the
    // constructor.
    const auto button = [this, buttons](QPushButton *&field, const char *name, const QString &text) {
        field = new QPushButton(text, this);
        field->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter typed in a
        // cell's edit could then press one of them.
        field->setAutoDefault(false);
        buttons->addWidget(field);
    };
    button(btn_addFamily, "btn_addFamily", tr("添加已安装字体..."));
    button(btn_addFile, "btn_addFile", tr("添加字体文件..."));
    button(btn_remove, "btn_remove", tr("删除"));
    button(btn_up, "btn_up", tr("上移"));
    button(btn_down, "btn_down", tr("下移"));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    label_missing = new QLabel(this);
    label_missing->setObjectName(QStringLiteral("label_missing"));
    label_missing->setWordWrap(true);
    label_missing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label_missing);

    auto *lacking = new QHBoxLayout;
    label_lacking = new QLabel(this);
    label_lacking->setObjectName(QStringLiteral("label_lacking"));
    label_lacking->setWordWrap(true);
    label_lacking->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lacking->addWidget(label_lacking, 1);
    btn_addLacking = new QPushButton(tr("加入输入/Add to the input"), this);
    btn_addLacking->setObjectName(QStringLiteral("btn_addLacking"));
    btn_addLacking->setAutoDefault(false);
    lacking->addWidget(btn_addLacking);
    layout->addLayout(lacking);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    // Only now, because it ends in recount, which writes to both labels and to btn_addLacking.
    // connectSlotsByName likewise needs the named buttons to exist.
    rebuildTable();
    QMetaObject::connectSlotsByName(this);
}

FontSourcesWin::~FontSourcesWin() = default;

void FontSourcesWin::setSources(const QVector<FontSource> &sources)
{
    m_sources = sources;
    rebuildTable();
}

// Sets the family and style and leaves the rest at FontSource's defaults. The new row can be
// selected only after rebuildTable has made it.
void FontSourcesWin::addFamilySource(const QString &family, const QString &style)
{
    FontSource source;
    source.family = family;
    source.style = style;
    m_sources.append(source);
    rebuildTable();
    selectSource(m_sources.size() - 1);
}

void FontSourcesWin::addFileSource(const QString &path)
{
    FontSource source;
    source.file = path;
    m_sources.append(source);
    rebuildTable();
    selectSource(m_sources.size() - 1);
}

void FontSourcesWin::on_btn_addFamily_clicked()
{
    QString family;
    QString style;
    // A provider, when set, replaces the font dialog; either way a cancel returns before m_sources
    // is touched.
    if (m_familyProvider) {
        if (!m_familyProvider(family, style))
            return;
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, m_mainFont, this, tr("选择字体"));
        if (!ok)
            return;
        family = font.family();
        style = font.styleName();
    }
    addFamilySource(family, style);
}

void FontSourcesWin::on_btn_addFile_clicked()
{
    const QString path = m_fileProvider
        ? m_fileProvider()
        : QFileDialog::getOpenFileName(this, tr("添加字体文件"), QString(),
                                       tr("字体文件 (*.ttf *.otf *.ttc *.pcf *.pcf.gz *.bdf);;"
                                          "所有文件 (*)"));
    if (!path.isEmpty())
        addFileSource(path);
}

// The selection stays at the same position, or moves to the new last source. Removing index 2 of 3
// leaves 2 sources, so qMin(2, 1) selects index 1; removing the only one gives qMin(0, -1) = -1,
// which selectSource ignores.
void FontSourcesWin::on_btn_remove_clicked()
{
    const int index = selectedSource();
    if (index < 0)
        return;
    m_sources.remove(index);
    rebuildTable();
    selectSource(qMin(index, m_sources.size() - 1));
}

void FontSourcesWin::on_btn_addLacking_clicked()
{
    if (m_lacking.isEmpty())
        return;
    // A copy is needed: recount goes through showLacking, which clears and refills m_lacking, so
    // the signal would otherwise carry the new content. The signal comes last, when the counts
    // already include the added characters.
    const QString added = m_lacking;
    m_characters += added;
    recount();
    emit charactersAdded(added);
}

// Position matters because the first listed source wins among those of the same rule. The moved
// source stays selected, so repeated clicks carry it on up until index 0, where nothing happens.
void FontSourcesWin::on_btn_up_clicked()
{
    const int index = selectedSource();
    if (index <= 0)
        return;
    std::swap(m_sources[index], m_sources[index - 1]);
    rebuildTable();
    selectSource(index - 1);
}

void FontSourcesWin::on_btn_down_clicked()
{
    const int index = selectedSource();
    if (index < 0 || index + 1 >= m_sources.size())
        return;
    std::swap(m_sources[index], m_sources[index + 1]);
    rebuildTable();
    selectSource(index + 1);
}

// Turns the table's row into an index. With 2 sources the rows are 0 to 2: row 2 gives 1, while
// row 0 (the main font) and -1 (no current row) both give -1.
int FontSourcesWin::selectedSource() const
{
    const int row = table_sources->currentRow();
    return row >= 1 && row - 1 < m_sources.size() ? row - 1 : -1;
}

void FontSourcesWin::selectSource(int index)
{
    if (index >= 0)
        table_sources->selectRow(index + 1);
}

// Row 0 is the main font, read-only; each source's row edits its entry of m_sources in place.
void FontSourcesWin::rebuildTable()
{
    // The rows are filled afresh rather than patched, so that row numbers, cell widgets and the
    // indexes in their handlers agree with m_sources again.
    table_sources->clearContents();
    table_sources->setRowCount(m_sources.size() + 1);
    // The flags leave out Qt::ItemIsEditable, so these cells can be selected but not typed into.
    // The table takes ownership of the item in setItem.
    const auto fixed = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return item;
    };
    table_sources->setItem(0, FontColumn, fixed(tr("主字体：%1").arg(m_mainFont.family())));
    table_sources->setItem(0, StyleColumn, fixed(m_mainFont.styleName()));
    // QFont keeps its size either in pixels or in points and returns -1 for the other, so a
    // positive pixelSize decides both the number and the unit shown.
    table_sources->setItem(0, SizeColumn,
                           fixed(QString::number(m_mainFont.pixelSize() > 0 ? m_mainFont.pixelSize()
                                                                            : m_mainFont.pointSize())));
    table_sources->setItem(0, UnitColumn, fixed(m_mainFont.pixelSize() > 0 ? QStringLiteral("px")
                                                                           : QStringLiteral("pt")));
    table_sources->setItem(0, OffsetColumn, fixed(QStringLiteral("0")));
    table_sources->setItem(0, CharsColumn, fixed(tr("其余字符")));
    table_sources->setItem(0, RuleColumn, fixed(QString()));

    // The handlers below capture k by value, not the source itself: the reference is good only
    // during this loop pass, while k stays right until the list's order or length changes. Any
    // such change must therefore be followed by rebuildTable.
    for (int k = 0; k < m_sources.size(); ++k) {
        const int row = k + 1;
        const FontSource &source = m_sources.at(k);
        auto *name = fixed(source.isFile() ? QFileInfo(source.file).fileName() : source.family);
        name->setToolTip(source.isFile() ? source.file : source.family);
        table_sources->setItem(row, FontColumn, name);

        auto *style = new QLineEdit(source.style, table_sources);
        style->setPlaceholderText(tr("默认"));
        // editingFinished comes on Enter or when the edit loses focus, so the fonts are not loaded
        // again for every letter typed.
        connect(style, &QLineEdit::editingFinished, this, [this, k, style] {
            m_sources[k].style = style->text().trimmed();
            recount();
        });
        table_sources->setCellWidget(row, StyleColumn, style);

        auto *size = new QSpinBox(table_sources);
        size->setRange(0, MaxSourceSize);
        // A spin box shows its special text in place of its minimum, so the stored value 0 reads
        // as "same as the main font".
        size->setSpecialValueText(tr("同主字体"));
        // Set before the signal is connected, as in the other cells; otherwise filling the table
        // would run recount for rows still being built.
        size->setValue(source.size);
        connect(size, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, k](int value) {
            m_sources[k].size = value;
            recount();
        });
        table_sources->setCellWidget(row, SizeColumn, size);

        auto *unit = new QComboBox(table_sources);
        unit->addItems({ QStringLiteral("pt"), QStringLiteral("px") });
        unit->setCurrentIndex(source.pixels ? 1 : 0);
        connect(unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, k](int index) {
            m_sources[k].pixels = index == 1;
            recount();
        });
        table_sources->setCellWidget(row, UnitColumn, unit);

        auto *offset = new QSpinBox(table_sources);
        offset->setRange(-MaxSourceOffset, MaxSourceOffset);
        offset->setValue(source.offset);
        // No recount here: the offset moves the drawn glyphs and has no part in which font gives a
        // character.
        connect(offset, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, k](int value) {
            m_sources[k].offset = value;
        });
        table_sources->setCellWidget(row, OffsetColumn, offset);

        auto *chars = new QLineEdit(source.characters, table_sources);
        chars->setPlaceholderText(tr("全部，或 U+F000-U+F2E0 ©®"));
        connect(chars, &QLineEdit::editingFinished, this, [this, k, chars] {
            m_sources[k].characters = chars->text();
            recount();
        });
        table_sources->setCellWidget(row, CharsColumn, chars);

        auto *rule = new QComboBox(table_sources);
        rule->addItems({ tr("覆盖 override"), tr("补充 fill") });
        // The item order is the mapping: index 0 is Override and 1 is Fill, here and in the
        // handler below, so the two must change together with addItems.
        rule->setCurrentIndex(source.rule == FontSource::Rule::Override ? 0 : 1);
        connect(rule, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, k](int index) {
            m_sources[k].rule = index == 0 ? FontSource::Rule::Override : FontSource::Rule::Fill;
            recount();
        });
        table_sources->setCellWidget(row, RuleColumn, rule);
    }
    table_sources->resizeColumnsToContents();
    table_sources->horizontalHeader()->setSectionResizeMode(CharsColumn, QHeaderView::Stretch);
    recount();
}

// The counts of the input's characters each font gives and the characters no font has.
void FontSourcesWin::recount()
{
    // Loads the whole list anew on each call, since a changed style, size or character list can
    // alter what a source gives. The entries come in the order of m_sources, which is why index k
    // below belongs to row k + 1.
    const QVector<LoadedFontSource> loaded = loadFontSources(m_sources, m_mainFont);
    const QVector<int> assigned = assignCharacterSources(m_characters, m_mainFont, loaded);
    const SourceShares shares = sourceShares(m_characters, assigned, loaded);
    // setItem deletes the cell's former item, so repeated counts do not pile up. A non-empty tip
    // means a problem and also turns the text red.
    const auto setGives = [this](int row, const QString &text, const QString &tip) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setToolTip(tip);
        if (!tip.isEmpty())
            item->setForeground(QColor(200, 0, 0));
        table_sources->setItem(row, GivesColumn, item);
    };
    setGives(0, countText(shares.mainCount), QString());
    for (int k = 0; k < loaded.size(); ++k) {
        if (loaded.at(k).usable())
            setGives(k + 1, countText(shares.counts.at(k)), QString());
        else
            setGives(k + 1, tr("不能使用/unusable"), loaded.at(k).problem);
    }
    // The texts change in length with each count, and rebuildTable's own column sizing runs before
    // they are filled in.
    table_sources->resizeColumnToContents(GivesColumn);
    showLacking(loaded);
    label_missing->setText(
        shares.missing.isEmpty()
            ? tr("输入的每个字符都有字体提供。/Every character of the input comes from a font.")
            : tr("没有字体提供的字符（%1个，由主字体按原样绘制）：%2")
                  .arg(shares.missing.size())
                  .arg(listedMissingCharacters(shares.missing, 30)));
}

// A source that lists characters gives none of those the input lacks: the line says how many
// its font could give (per source), and the button offers to add them to the input.
void FontSourcesWin::showLacking(const QVector<LoadedFontSource> &loaded)
{
    // One flag for each UTF-16 unit, so a character outside the first 65536 code points is seen as
    // its two surrogates. The flags start with the input's characters and then also collect those
    // found below, so that none is counted for two sources.
    std::vector<bool> taken(0x10000, false);
    for (QChar ch : qAsConst(m_characters))
        taken[ch.unicode()] = true;
    m_lacking.clear();
    QStringList perSource;
    for (int k = 0; k < loaded.size(); ++k) {
        const LoadedFontSource &source = loaded.at(k);
        if (!source.usable() || source.ranges.isEmpty()) // an empty list takes what the input has
            continue;
        int count = 0;
        for (const CharacterRange &range : source.ranges) {
            // The cap keeps code within the flags' 65536 entries and within what a single QChar
            // can hold.
            for (uint code = range.first; code <= qMin<uint>(range.last, 0xffff); ++code) {
                const QChar ch = QChar(ushort(code));
                // With the input "A", a first source listing A-C and a second listing B-D, both
                // fonts having them all, the first counts B and C and the second only D; m_lacking
                // becomes "BCD".
                if (taken[code] || !source.has(ch))
                    continue;
                taken[code] = true;
                m_lacking += ch;
                ++count;
            }
        }
        if (count > 0)
            perSource << tr("来源%1 %2：%3个").arg(k + 1).arg(fontSourceName(source.source)).arg(count);
    }
    btn_addLacking->setVisible(!m_lacking.isEmpty());
    label_lacking->setVisible(!m_lacking.isEmpty());
    // Both %1 marks are filled by the same first arg(), so the number appears in each language's
    // half of the line; the following calls fill %2 and %3.
    label_lacking->setText(
        m_lacking.isEmpty()
            ? QString()
            : tr("列出的字符中有%1个不在输入中，不会被转换/%1 listed characters are not in the "
                 "input and are not converted（%2）：%3")
                  .arg(m_lacking.size())
                  .arg(perSource.join(QStringLiteral("，")))
                  .arg(listedMissingCharacters(m_lacking, 30)));
}

QString FontSourcesWin::lackingText() const
{
    return label_lacking->text();
}

// A cell without an item still adds an empty string, so the list's index is always the table's
// row.
QStringList FontSourcesWin::givesTexts() const
{
    QStringList texts;
    for (int row = 0; row < table_sources->rowCount(); ++row) {
        const QTableWidgetItem *item = table_sources->item(row, GivesColumn);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

QString FontSourcesWin::missingText() const
{
    return label_missing->text();
}
