#pragma once

#include "app/core/attendance/attendance_rules.h"
#include "app/core/attendance/attendance_service.h"
#include "app/core/attendance/term_summary.h"
#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class AttendanceLearnerRow;

// The daily register of a class and its term attendance summary: staff mark each learner
// present, late or absent for a date; administrators publish the summary as the term's official
// totals for report cards.
class AttendancePage : public QWidget {
    Q_OBJECT
public:
    explicit AttendancePage(QWidget* parent = nullptr);

    // Reads what the caller is offered, keeps the choices that are still offered, and reads the
    // register of the chosen class, year, term and date.
    QCoro::Task<void> load();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The register being shown: the learners, the day's statuses and the term summary.
    struct Roster {
        QJsonArray learners;
        QHash<QString, QString> statuses;
        QList<attendance::LearnerTerm> summary;
    };

    QWidget* header();
    QWidget* choosers();
    QWidget* dayBar();
    QWidget* registerCard();
    QWidget* summaryCard();

    bool chosen() const;
    bool markable() const;
    QCoro::Task<Roster> readRoster();
    void showRoster(const Roster& roster);
    QCoro::Task<void> reload();
    QCoro::Task<void> changeYear(QString yearId);
    QCoro::Task<void> chooseDate();
    void setStatus(const QString& studentId, const QString& status);
    QCoro::Task<void> saveStatuses(attendance::RegisterDay day, QString studentId);
    QCoro::Task<void> markAll();
    QCoro::Task<void> syncSummary();

    void redraw();
    void redrawChoosers();
    void redrawDay();
    void redrawRegister();
    void redrawSummary();

    // What the caller is offered and has chosen.
    bool m_loading = true;
    bool m_marking = false;
    bool m_syncing = false;
    bool m_isAdmin = false;
    QSet<attendance::Scope> m_scopes;
    QJsonArray m_classes;
    QJsonArray m_years;
    QJsonArray m_terms;
    QString m_classId;
    QString m_yearId;
    QString m_termId;
    QDate m_date;
    QString m_error;
    Roster m_roster;
    // Saves run one at a time per learner: for each class, date and learner with a save on its
    // way, the status tapped last.
    QHash<QString, QString> m_wanted;

    LatestRequest m_loads;
    LatestRequest m_termLoads;
    bool m_started = false;

    QWidget* m_body = nullptr;
    QWidget* m_busy = nullptr;
    QBoxLayout* m_headerLayout = nullptr;
    QPushButton* m_sync = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_errorCard = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_year = nullptr;
    QComboBox* m_term = nullptr;
    QPushButton* m_dateButton = nullptr;
    QWidget* m_dayBar = nullptr;
    QLabel* m_marked = nullptr;
    QLabel* m_present = nullptr;
    QLabel* m_late = nullptr;
    QLabel* m_absent = nullptr;
    QPushButton* m_markAll = nullptr;
    QLabel* m_readOnly = nullptr;
    QLabel* m_registerDate = nullptr;
    QVBoxLayout* m_registerRows = nullptr;
    QHash<QString, AttendanceLearnerRow*> m_rows;
    QLabel* m_summaryLine = nullptr;
    QVBoxLayout* m_summaryRows = nullptr;
};

} // namespace velmora::app
