#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace velmora::app {

class ColumnGridLayout;
class LongList;

// The platform operator's console: figures across every school, the school registry with search
// and access filter, suspending and restoring a school, each school's details, and the latest
// support activity with the way into the support queue.
class PlatformAdminHomePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit PlatformAdminHomePage(QWidget* parent = nullptr);

    QCoro::Task<void> load();
    QList<QJsonObject> filteredSchools() const;
    void openSchool(const QJsonObject& row);
    QCoro::Task<void> changeStatus(QJsonObject row);
    void openTicket(const QJsonObject& row);
    void openSupportQueue();

private:
    QWidget* buildHeaderBand();
    QWidget* buildRegistry();
    QWidget* buildSupportPanel();
    QWidget* schoolCard(const QJsonObject& school);
    void showSections();
    void showFigures();
    void showSchools();
    void showTickets();
    QList<int> shownSchools() const;

    // A school row as the registry keeps it for filtering, read once per load.
    struct RegistryEntry {
        QJsonObject row;
        QString key;
        QString searchText;
    };

    QString m_access = QStringLiteral("all");
    QJsonObject m_analytics;
    QJsonArray m_schools;
    QJsonArray m_tickets;
    QList<RegistryEntry> m_registry;

    QProgressBar* m_progress = nullptr;
    QWidget* m_sections = nullptr;
    QLineEdit* m_search = nullptr;
    ColumnGridLayout* m_figures = nullptr;
    LongList* m_schoolList = nullptr;
    QVBoxLayout* m_ticketList = nullptr;
};

} // namespace velmora::app
