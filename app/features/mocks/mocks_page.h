#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// The Basic 9 mock sittings of one academic year. Administrators create sittings here; any
// sitting opens as a full page over this one, and the list is read again when it closes.
class MocksPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit MocksPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> open(QString sittingId);
    QCoro::Task<void> create();
    void setBusy(bool busy);
    // Rebuilds the list from the catalogue and the selected year.
    void showCatalogue();

    std::optional<QJsonObject> m_catalogue;
    QString m_yearId;
    bool m_busy = true;

    QPushButton* m_refresh;
    QPushButton* m_create;
    QProgressBar* m_busyBar;
    QVBoxLayout* m_listArea;
};

} // namespace velmora::app
