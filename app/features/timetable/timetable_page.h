#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QPushButton;

namespace velmora::app {

// The weekly timetable, Monday to Friday. Administrators add, edit, publish and delete periods
// and set the school's lesson reminders; teachers see the published periods assigned to them.
class TimetablePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit TimetablePage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    struct Loaded;

    void apply(Loaded loaded);
    QCoro::Task<void> changeYear(QString yearId);
    QCoro::Task<void> changeTerm(std::optional<QString> termId);
    QCoro::Task<void> refreshEntries();
    QCoro::Task<void> editEntry(std::optional<QJsonObject> period);
    QCoro::Task<void> deleteEntry(QString periodId);
    QCoro::Task<void> configureReminders();
    void render();
    QWidget* filters();
    QWidget* day(int weekday);

    QPushButton* m_add;
    LatestRequest m_entryReads;
    bool m_isAdmin = false;
    bool m_editing = false;
    QJsonArray m_years;
    QJsonArray m_terms;
    QJsonArray m_classes;
    QJsonArray m_subjects;
    QJsonArray m_teachers;
    QJsonArray m_entries;
    std::optional<QString> m_year;
    std::optional<QString> m_term;
    std::optional<QString> m_classFilter;
};

} // namespace velmora::app
