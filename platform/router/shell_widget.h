#pragma once

#include <QWidget>

namespace velmora::router {

// The frame a shell route draws its children in. Moving between two children of the same shell
// keeps the frame and only replaces the page inside it.
class ShellWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Takes ownership of page and shows it in place of the previous one, which is deleted.
    virtual void setPage(QWidget* page) = 0;
};

} // namespace velmora::router
