// The window's settings file: "./config.ini" in the working directory, read once at start.
#include "mainwindow.h"

#include "requestcheck.h"

void MainWindow::loadSettings()
{
    const SettingsParse parsed = loadSettingsFile(settingsFileName, m_settings);
    m_backUpSettingsFile = settingsFileHoldsUnreadBytes(settingsFileName, parsed);

    // Font values the window cannot use are ignored like any invalid value: a family or style
    // with a line break or another control character, a size outside the accepted points.
    const SettingsRecord start;
    if (hasControlCharacter(m_settings.FontFamily))
        m_settings.FontFamily = start.FontFamily;
    if (hasControlCharacter(m_settings.FontStyle))
        m_settings.FontStyle = start.FontStyle;
    if (m_settings.FontPoint > MaxPointSize)
        m_settings.FontPoint = 0; // like a size below 1: the input box keeps its own
    if (m_settings.FontPixel < 0 || m_settings.FontPixel > MaxPixelSize)
        m_settings.FontPixel = 0; // the points apply
    if (m_settings.Dpi < MinDpi || m_settings.Dpi > MaxDpi)
        m_settings.Dpi = 0; // DefaultDpi
}

// Failures stay silent: the tool goes on, and the next start falls back to what it can read. A
// file whose bytes the start could not read is kept beside it first, or not replaced at all.
void MainWindow::saveSettings()
{
    if (m_backUpSettingsFile) {
        if (!backUpSettingsFile(settingsFileName))
            return;
        m_backUpSettingsFile = false;
    }
    // The DPI the window converted at, so that the command line (and the window on any other
    // screen) draws the same pixels.
    m_settings.Dpi = conversionDpi();
    capturePreviewState();
    saveSettingsFile(settingsFileName, m_settings);
}
