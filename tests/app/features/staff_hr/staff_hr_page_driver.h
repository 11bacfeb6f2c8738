#pragma once

#include "tests/support/page_session.h"

#include <QDate>
#include <QString>

class QComboBox;

namespace velmora::test {

// Works the staff HR page as a user does, in an offscreen window signed in as one account:
// tabs, drop-downs, the date picker, the buttons of one entry and the snack bar.
class StaffHrPageDriver {
public:
    explicit StaffHrPageDriver(const StaffAccount& account, int width = 1280, int height = 900);

    // Opens /staff and waits until its lists are loaded; answers where the window landed.
    QString open();
    QWidget* root() { return &m_window.window; }
    AppWindow& window() { return m_window; }

    // Waits until the page has loaded its lists again (Refresh enabled).
    [[nodiscard]] bool settled();
    [[nodiscard]] bool clickTab(const QString& name);
    // Clicks the button showing text (a push button, or an icon button by its tooltip) in the
    // entry that shows name.
    [[nodiscard]] bool clickInEntry(const QString& name, const QString& text);
    // The drop-down known by label inside the entry showing name (anywhere when name is empty).
    QComboBox* dropDown(const QString& label, const QString& name = {});
    // Chooses the option showing text in the drop-down, as a user does with the keyboard.
    [[nodiscard]] bool choose(QComboBox* box, const QString& text);
    // Types into the field (one line or several) known by label, replacing what it held.
    [[nodiscard]] bool type(const QString& label, const QString& text);
    // Opens the date field known by label (or the button showing it) and picks day.
    [[nodiscard]] bool pickDate(const QString& label, QDate day);
    // The next snack bar's message, closed once read; empty when none came.
    QString snack();
    // Whether a visible label shows exactly text.
    bool showsExactly(const QString& text);
    // The number drawn on the counter tile with this caption.
    QString counter(const QString& caption);

private:
    AppWindow m_window;
};

} // namespace velmora::test
