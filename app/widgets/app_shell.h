#pragma once

#include "platform/router/shell_widget.h"

#include <QPointer>

class QVBoxLayout;

namespace velmora::app {

// The workspace frame around every workspace page; it keeps itself while the user moves
// between workspace routes and swaps only the page inside.
class AppShell : public router::ShellWidget {
    Q_OBJECT
public:
    explicit AppShell(QWidget* parent = nullptr);

    void setPage(QWidget* page) override;
    QWidget* child() const { return m_child; }

private:
    QVBoxLayout* m_pageArea;
    QPointer<QWidget> m_child;
};

} // namespace velmora::app
