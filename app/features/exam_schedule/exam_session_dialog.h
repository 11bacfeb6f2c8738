#pragma once

#include "app/core/exams/exam_schedule_rules.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora::app {

class TimeField;

// What the schedule dialog starts from: the lists it offers, the year shown on the page, and the
// session to change (none for a new one).
struct ExamSessionChoices {
    QJsonArray years;
    QJsonArray papers;
    QJsonArray teachers;
    QString selectedYearId;
    std::optional<QJsonObject> session;
};

// "Schedule examination" / "Edit examination schedule": year, published paper, date, start and
// end time, venue, notes and invigilators. "Save schedule" checks the venue and the times, sends
// the session and closes accepted; a refusal or a failure stays in the dialog with everything
// entered. A click outside closes it like "Cancel".
class ExamSessionDialog : public DialogBase {
    Q_OBJECT
public:
    ExamSessionDialog(QWidget* parent, const ExamSessionChoices& choices);

    // True when a session was saved.
    static QCoro::Task<bool> edit(QWidget* parent, ExamSessionChoices choices);

private:
    QCoro::Task<void> save();
    QCoro::Task<void> changeDate();
    void showDate();
    void showError(const QString& message);
    void showRefusal(const QString& refusal);

    QString m_sessionId;
    QComboBox* m_year;
    QComboBox* m_paper;
    QLabel* m_dateText;
    TimeField* m_start;
    TimeField* m_end;
    QLineEdit* m_venue;
    QPlainTextEdit* m_notes;
    QLabel* m_timesError;
    QLabel* m_venueError;
    QLabel* m_error;
    QPushButton* m_save;
    QDate m_date;
    // In the order they were ticked, starting from the session's own.
    QStringList m_invigilators;
};

} // namespace velmora::app
