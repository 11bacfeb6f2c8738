#pragma once

#include "app/core/attendance/attendance_rules.h"
#include "app/core/attendance/attendance_service.h"
#include "app/core/attendance/term_summary.h"
#include "app/core/common/latest_request.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <exception>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class AttendanceLearnerRow;
class KeptScrollArea;

// The daily register of a class and its term attendance summary: staff mark each learner
// present, late or absent for a date; administrators publish the summary as the term's official
// totals for report cards.
class AttendancePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit AttendancePage(QWidget* parent = nullptr);

    // Reads what the caller is offered, keeps the choices that are still offered, and reads the
    // register of the chosen class, year, term and date.
    QCoro::Task<void> load();

private:
    // Whose register: a class in a year and term, on a date.
    struct Choice {
        QString classId;
        QString yearId;
        QString termId;
        QDate date;
        bool isComplete() const;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    // The register of a choice: the learners, the day's statuses and the term summary.
    struct Roster {
        Choice choice;
        QJsonArray learners;
        QHash<QString, QString> statuses;
        QList<attendance::LearnerTerm> summary;
        std::exception_ptr summaryFailure;
    };
    struct Loaded {
        attendance::AttendanceContext context;
        QJsonArray terms;
        Roster roster;
        // Why the register of the choice could not be read; what was offered and chosen stands
        // all the same.
        std::exception_ptr rosterFailure;
    };

    QWidget* choosers();
    QWidget* dayBar();
    QWidget* registerCard();
    QWidget* summaryCard();

    Choice choice() const;
    bool markable() const;
    static QCoro::Task<Loaded> read(Choice wanted);
    static QCoro::Task<Roster> readRoster(Choice choice);
    void apply(Loaded loaded);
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
    Roster m_roster;
    // Saves run one at a time per learner: for each class, date and learner with a save on its
    // way, the status tapped last.
    QHash<QString, QString> m_wanted;

    LatestRequest m_rosterLoads;
    LatestRequest m_termLoads;

    QPushButton* m_sync = nullptr;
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
    QLabel* m_registerEmpty = nullptr;
    KeptScrollArea* m_registerList = nullptr;
    QHash<QString, AttendanceLearnerRow*> m_rows;
    QLabel* m_summaryLine = nullptr;
    QLabel* m_summaryEmpty = nullptr;
    KeptScrollArea* m_summaryTable = nullptr;
};

} // namespace velmora::app
