#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace velmora::app {

// A page that shows its title above its body; pages start from it until their own content is
// built. The title is the page's window title, which the router sets from the route table. An
// account-style page stands on the glass background in a centred card with the logo.
class TitledPage : public QWidget {
    Q_OBJECT
public:
    enum class Style { Workspace, Account };

    explicit TitledPage(QWidget* parent = nullptr, Style style = Style::Workspace);

    QString title() const;
    // Where the page's content goes, under the title.
    QVBoxLayout* body() const { return m_body; }

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
};

} // namespace velmora::app
