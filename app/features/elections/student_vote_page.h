#pragma once

#include "app/core/common/request_key.h"
#include "platform/router/leave_guard.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora::app {

// The voting station: a learner types a private code, opens the ballot, chooses one candidate for
// each of the six positions, reviews and submits once; the page then waits for the next voter.
// It needs no sign-in, offers no way into the workspace, and cannot be left while a ballot is open
// or a request runs. The code, ballot and choices live only in the page.
class StudentVotePage : public QWidget, public router::LeaveGuard {
    Q_OBJECT
public:
    StudentVotePage(QString electionId, QString stationKey, QWidget* parent = nullptr);
    const QString& electionId() const { return m_electionId; }
    const QString& stationKey() const { return m_stationKey; }

    QCoro::Task<bool> mayLeave() override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> submit();
    QCoro::Task<void> askToClear();
    void reset();
    void choose(const QString& positionId, const QString& candidateId);
    void setBusy(bool busy);
    void setError(const QString& text);
    void render();
    QWidget* ballotBody();
    QWidget* recordedBody();

    QString m_electionId;
    QString m_stationKey;
    std::optional<QJsonObject> m_ballot;
    QMap<QString, QString> m_choices;
    bool m_busy = false;
    bool m_reviewing = false;
    bool m_recorded = false;
    // A submission of the same code and choices repeats its key, so that pressing again after a
    // lost answer confirms the vote the server already counted.
    RequestAttempt m_attempt;

    QWidget* m_column;
    QProgressBar* m_progress;
    QLabel* m_error;
    QStackedWidget* m_bodies;
    QWidget* m_codeBody;
    QLineEdit* m_code;
    QPushButton* m_open;
    QWidget* m_shownBody = nullptr;
};

} // namespace velmora::app
