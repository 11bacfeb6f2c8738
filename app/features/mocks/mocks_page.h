#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora::app {

// The Basic 9 mock sittings of one academic year. Administrators create sittings here; any
// sitting opens as a full page over this one, and the list is read again when it closes.
class MocksPage : public QWidget {
    Q_OBJECT
public:
    explicit MocksPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> open(QString sittingId);
    QCoro::Task<void> create();
    void setBusy(bool busy);
    // Rebuilds what follows the error line from the catalogue and the selected year.
    void showCatalogue();

    std::optional<QJsonObject> m_catalogue;
    QString m_yearId;
    bool m_busy = true;

    QStackedWidget* m_stack;
    QPushButton* m_refresh;
    QPushButton* m_create;
    QProgressBar* m_busyBar;
    QLabel* m_error;
    QVBoxLayout* m_listArea;
};

} // namespace velmora::app
