#pragma once

#include <QStackedWidget>

class QScrollArea;

namespace velmora::app {

// A page body that shows the loading view while the page loads and, once loaded, one scrolling
// column that each render replaces whole, keeping where the user had scrolled to.
class LoadingScroll : public QStackedWidget {
public:
    explicit LoadingScroll(QWidget* parent = nullptr);

    void showLoading();
    // Takes content; the old column is deleted later, as it may hold the button whose click led
    // here.
    void showContent(QWidget* content);

private:
    QScrollArea* m_scroll;
};

} // namespace velmora::app
