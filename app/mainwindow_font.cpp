// The main font's size in pixels below "选择字体", and the line that says which font a conversion
// draws with: family and style, size in points and pixels, and the DPI that turns one into the
// other. The settings' DPI, not the screen's, makes the pixels: the screen only scales the window.
#include "mainwindow.h"

#include "missingreport.h"
#include "requestcheck.h"
#include "mainwindowform.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

int MainWindow::conversionDpi() const
{
    return m_settings.Dpi > 0 ? m_settings.Dpi : DefaultDpi;
}

QFont MainWindow::conversionFont() const
{
    QFont font = ui->pte_input->font();
    if (m_settings.FontPixel > 0)
        font.setPixelSize(m_settings.FontPixel);
    return font;
}

void MainWindow::setUpFontControls()
{
    auto *pixels = new QSpinBox(ui->layoutWidget);
    pixels->setObjectName(QStringLiteral("spin_fontPixel"));
    pixels->setRange(0, MaxPixelSize);
    pixels->setSuffix(QStringLiteral(" px"));
    pixels->setSpecialValueText(tr("点数/pt"));
    pixels->setToolTip(tr("主字体的像素大小；“点数”：由字体的点数按DPI换算/The main font's size "
                          "in pixels; \"pt\": the font's point size at the DPI"));
    pixels->setValue(m_settings.FontPixel);
    connect(pixels, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        m_settings.FontPixel = value;
        showFontInUse();
        schedulePreviewUpdate();
        showOutputSummary();
    });

    auto *inUse = new QLabel(ui->layoutWidget);
    inUse->setObjectName(QStringLiteral("label_fontInUse"));
    inUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long family name wraps rather than widen the pane.
    inUse->setWordWrap(true);
    inUse->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // A row of their own below the input box's buttons: nothing else moves sideways, and the
    // pane keeps its width.
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_fontInUse"));
    row->addWidget(pixels);
    row->addWidget(inUse, 1);
    ui->verticalLayout->addLayout(row);
    showFontInUse();
}

// "字体/Font: DejaVu Sans, Book, 12 pt = 16 px, 96 DPI"; a family that is not installed names the
// one drawn in its place.
void MainWindow::showFontInUse()
{
    auto *inUse = findChild<QLabel *>(QStringLiteral("label_fontInUse"));
    if (!inUse)
        return;
    const QFont font = conversionFont();
    const int dpi = conversionDpi();
    const QFontInfo drawn(fontAtDpi(font, dpi));
    QString family = font.family();
    const QString substitute = substitutedFamily(font);
    if (!substitute.isEmpty())
        family = tr("%1（“%2”未安装/not installed）").arg(substitute, font.family());
    QString size;
    if (font.pixelSize() > 0) {
        size = tr("%1 px").arg(font.pixelSize());
    } else {
        const double pixels = font.pointSizeF() * dpi / 72.0;
        size = tr("%1 pt = %2 px").arg(font.pointSizeF()).arg(QString::number(pixels, 'f', 2)
                                                                  .remove(QRegExp("\\.?0+$")));
    }
    const QString text = tr("字体/Font: %1, %2, %3, %4 DPI")
                       .arg(family, drawn.styleName().isEmpty() ? font.styleName()
                                                                : drawn.styleName(),
                            size)
                       .arg(dpi);
    inUse->setText(text);
    inUse->setToolTip(text);
}
