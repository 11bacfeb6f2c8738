#pragma once

#include "app/widgets/page/workspace_page.h"
#include "platform/router/leave_guard.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// The SBA activity register of one assessment period, shown over mark entry: the class-score
// activities (assignments, classwork, class tests, each with its own maximum), every learner's
// raw mark for the chosen activity, typed or imported, and the transfer of the backend's SBA /30
// totals into mark entry. The backend keeps the register and its totals; every write names the
// register's revision, so a register changed elsewhere is refused and the typed marks stay.
// heading: the class, subject and term of the period.
class SbaActivityPage : public WorkspacePage, public router::LeaveGuard {
    Q_OBJECT
public:
    SbaActivityPage(QString periodId, QString heading, QWidget* parent = nullptr);

    // Going elsewhere in the app asks first while marks are unsaved.
    QCoro::Task<bool> mayLeave() override;

    // The back action: nothing while busy; with unsaved marks it asks before discarding them.
    // closed() follows once the page may go.
    QCoro::Task<void> back();

    QCoro::Task<void> load();

signals:
    // The page is done; its owner removes it.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool editable() const;
    QJsonArray activities() const;
    QJsonArray learners() const;
    std::optional<QJsonObject> activity() const;

    void accept(const QJsonObject& reply);
    // Runs work with the page busy and the error cleared; its failure becomes the error text.
    QCoro::Task<void> whileBusy(std::function<QCoro::Task<void>()> work);
    QCoro::Task<void> mutate(QString action, QJsonObject values);
    QCoro::Task<void> save();
    QCoro::Task<void> add();
    QCoro::Task<void> exclude();
    QCoro::Task<void> transfer();
    QCoro::Task<void> importScores();
    // Asks before unsaved marks are dropped; true when there are none or the user discards them.
    QCoro::Task<bool> discardUnsaved();
    QCoro::Task<void> downloadTemplate();
    QCoro::Task<bool> confirm(QString title, QString text);
    void choose(int index);

    void buildCards();
    void refresh();

    QString m_periodId;
    QJsonObject m_register;
    bool m_hasRegister = false;
    std::optional<QString> m_selectedId;
    QHash<QString, QLineEdit*> m_fields;
    QString m_error;
    bool m_busy = true;
    bool m_unsaved = false;

    QProgressBar* m_progress;
    QLabel* m_errorText;
    QPushButton* m_refresh;
    QLabel* m_unsupported;
    QLabel* m_locked;
    QPushButton* m_addButton;
    QPushButton* m_templateButton;
    QPushButton* m_importButton;
    QPushButton* m_saveButton;
    QPushButton* m_transferButton;
    QLabel* m_notTransferred;
    QLabel* m_unsavedNote;
    QLabel* m_noActivities;
    QWidget* m_choiceRow;
    QComboBox* m_activityChoice;
    QPushButton* m_excludeButton;
    QLabel* m_noLearners;
    QVBoxLayout* m_cards;
};

} // namespace velmora::app
