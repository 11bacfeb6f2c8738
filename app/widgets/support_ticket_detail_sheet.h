#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class FlowLayout;
class ResponsiveRow;

// One support ticket: its thread and a reply composer. The raiser may reopen a resolved or closed
// ticket; an operator (platform mode) also writes internal notes and sets status, priority and
// assignee. The panel's choices stay on the sheet until "Save"; the ticket row is never re-read.
class SupportTicketDetailSheet : public QWidget {
    Q_OBJECT
public:
    SupportTicketDetailSheet(QJsonObject ticket, bool platformMode, QWidget* parent = nullptr);

    const QString& status() const { return m_status; }
    const QString& priority() const { return m_priority; }
    const std::optional<QString>& assignee() const { return m_assignee; }
    bool isBusy() const { return m_busy; }
    bool isLoading() const { return m_loading; }

    // The thread (and the operators) again; a reply to an earlier load that comes later is dropped.
    QCoro::Task<void> load();
    QCoro::Task<void> send();
    QCoro::Task<void> reopen();
    QCoro::Task<void> saveManagement();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildPanel();
    QWidget* buildComposer();
    void showChips();
    void showThread();
    void showOperators();
    void showState();
    void setBusy(bool busy);
    void fitInput();

    QJsonObject m_ticket;
    QString m_ticketId;
    bool m_platformMode;
    QString m_status;
    QString m_priority;
    std::optional<QString> m_assignee;
    QJsonArray m_messages;
    QJsonArray m_operators;
    bool m_loading = true;
    bool m_busy = false;
    LatestRequest m_loads;

    FlowLayout* m_chips = nullptr;
    QComboBox* m_statusField = nullptr;
    QComboBox* m_priorityField = nullptr;
    QComboBox* m_assigneeField = nullptr;
    ResponsiveRow* m_panelRow = nullptr;
    QPushButton* m_saveInRow = nullptr;
    QPushButton* m_saveBelow = nullptr;
    QProgressBar* m_progress = nullptr;
    QVBoxLayout* m_thread = nullptr;
    QPushButton* m_reopen = nullptr;
    QWidget* m_composer = nullptr;
    QCheckBox* m_internalNote = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace velmora::app
