#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// The examination schedule: administrators schedule published papers as sessions (date, times,
// venue, invigilators), publish, reopen, cancel or delete them and print the timetable; teachers
// see the published sessions of the chosen year. Every load shows the current year again.
class ExamSchedulePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit ExamSchedulePage(QWidget* parent = nullptr);

protected:
    bool arrangeFor(int width) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> selectYear(QString yearId);
    QCoro::Task<void> act(QString action, QString sessionId);
    QCoro::Task<void> editSession(std::optional<QJsonObject> session);
    QCoro::Task<void> printSchedule();

    void say(const QString& message);
    void showYears();
    void showSessions();

    QPushButton* m_print;
    QPushButton* m_schedule;
    QComboBox* m_yearBox;
    QBoxLayout* m_summaryRow = nullptr;
    QVBoxLayout* m_summary;
    QVBoxLayout* m_cards;

    bool m_admin = false;
    QJsonArray m_years;
    QJsonArray m_papers;
    QJsonArray m_teachers;
    QJsonArray m_sessions;
    QString m_yearId;
    LatestRequest m_yearReads;
};

} // namespace velmora::app
