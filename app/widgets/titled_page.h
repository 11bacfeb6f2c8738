#pragma once

#include <QWidget>

class QLabel;

namespace velmora::app {

// A page that shows its title; pages start from it until their own content is built.
// An account-style page stands on the glass background in a centred card with the logo.
class TitledPage : public QWidget {
    Q_OBJECT
public:
    enum class Style { Workspace, Account };

    explicit TitledPage(const QString& title, QWidget* parent = nullptr,
                        Style style = Style::Workspace);

    QString title() const;

private:
    QLabel* m_title;
};

} // namespace velmora::app
