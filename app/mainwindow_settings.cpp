// The window's settings file: "./config.ini" in the working directory, read once at start.
#include "mainwindow.h"

void MainWindow::loadSettings()
{
    loadSettingsFile(settingsFileName, m_settings);
}

// Failures stay silent: the tool goes on, and the next start falls back to what it can read.
void MainWindow::saveSettings()
{
    saveSettingsFile(settingsFileName, m_settings);
}
