#pragma once

#include <QWidget>

namespace velmora::app {

// Shown when the signed-in account could not be checked; its button retries through /dashboard.
class AccountErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountErrorPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
