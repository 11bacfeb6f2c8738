#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace velmora::app {

// The application's one light theme: palette, font and the style sheet for the standard widgets.
// Buttons take the property "variant" = "outlined" or "text"; any other button is filled.
struct AppThemeData {
    QPalette palette;
    QFont font;
    QString styleSheet;
};

class AppTheme {
public:
    AppTheme() = delete;
    // The display font family the theme asks for; Noto Sans stands in for it on this platform.
    static QString fontFamily();
    static AppThemeData light();
    // Loads the embedded fonts once and applies light() to the whole application.
    static void apply(QApplication& application);
};

} // namespace velmora::app
