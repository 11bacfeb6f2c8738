#pragma once

#include <QWidget>

class QLabel;

namespace velmora::app {

// How an action of the page ended, told in one line under its controls: done, in the theme's
// success tone, or done with something the user should look at, in its warning tone; each with the
// icon of its kind. Hidden while it tells nothing.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Success, Warning };

    explicit StatusLine(QWidget* parent = nullptr);

    // Tells sentence as kind; an empty one hides the line.
    void tell(const QString& sentence, Kind kind = Kind::Success);

private:
    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace velmora::app
