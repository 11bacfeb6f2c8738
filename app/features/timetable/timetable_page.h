#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <optional>

namespace velmora::app {

class LoadingScroll;

// The weekly timetable, Monday to Friday. Administrators add, edit, publish and delete periods
// and set the school's lesson reminders; teachers see the published periods assigned to them.
class TimetablePage : public QWidget {
    Q_OBJECT
public:
    explicit TimetablePage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QCoro::Task<void> changeYear(QString yearId);
    QCoro::Task<void> changeTerm(std::optional<QString> termId);
    QCoro::Task<void> refreshEntries();
    QCoro::Task<void> editEntry(std::optional<QJsonObject> period);
    QCoro::Task<void> deleteEntry(QString periodId);
    QCoro::Task<void> configureReminders();
    void render();
    QWidget* header() const;
    QWidget* filters();
    QWidget* day(int weekday);

    LoadingScroll* m_body;
    LatestRequest m_loads;
    LatestRequest m_entryReads;
    bool m_loading = true;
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
