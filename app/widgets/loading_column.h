#pragma once

#include <QList>
#include <functional>

class QStackedWidget;
class QWidget;

namespace velmora::app {

// Lays page out as a workspace page whose body is one scrolling column of sections, top to
// bottom, with a loading view standing in for the whole column while the page loads. Answers the
// body to pass to showLoading.
QStackedWidget* loadingColumn(QWidget* page, const QList<QWidget*>& sections);
void showLoading(QStackedWidget* body, bool loading);

// Runs reload when F5 is pressed anywhere in page's window.
void reloadOnF5(QWidget* page, std::function<void()> reload);

} // namespace velmora::app
