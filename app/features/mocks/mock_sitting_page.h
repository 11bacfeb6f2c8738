#pragma once

#include "app/core/exams/mock_service.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/page_submit.h"
#include "platform/router/leave_guard.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// One Basic 9 mock sitting: marks paper by paper, learner results, progress across published
// sittings, index numbers, publication and printed reports. Works on the sitting record and the
// results the server sends; every write carries the record's revision, and each record is
// checked against the results read with it, so a change by someone else is noticed instead of
// shown half. One operation runs at a time; unsaved marks are never dropped without asking.
class MockSittingPage : public WorkspacePage, public router::LeaveGuard {
    Q_OBJECT
public:
    MockSittingPage(QString sittingId, exams::MockService service, QWidget* parent = nullptr);

    // Going elsewhere in the app is refused while an operation runs (a save, a print) and asks
    // first while marks are unsaved.
    QCoro::Task<bool> mayLeave() override;

    // Back, as the back button does it: refused while busy, asks first while marks are unsaved.
    QCoro::Task<void> leave();

signals:
    // The user left the page; its owner takes it away.
    void closed();

private:
    // Loading, marks and publication.
    QCoro::Task<void> load();
    void install(const QJsonObject& record);
    void fillControllers();
    QCoro::Task<bool> discard();
    QCoro::Task<void> selectSection(QString key);
    QCoro::Task<void> selectPaper(QString id);
    QCoro::Task<void> saveMarks();
    QCoro::Task<void> changeStatus();
    // Saves through the server with the record's revision, installs the record it answers, then
    // reads the results again; a results reply of another revision fails with changedSentence.
    QCoro::Task<bool> write(QString action, QJsonObject values, QString changedSentence);
    // The change write makes: the save, then the results of the saved sitting.
    PageAction change(const QString& action, const QJsonObject& values,
                      const QString& changedSentence);
    // Runs an operation: busy on and the error cleared, its failure's sentence shown, busy off.
    QCoro::Task<bool> operation(PageAction action);
    SubmitFeedback operationFeedback();

    // Results, progress, index numbers and printing.
    QCoro::Task<void> assignIndexNumbers();
    QCoro::Task<void> printReport(bool all);

    // Drawing: render() builds the content from the state; refreshControls() only enables,
    // disables and shows what depends on busy and dirty, so typing keeps its field.
    void render();
    void refreshControls();
    QWidget* sittingHeading();
    QWidget* marksView();
    QWidget* resultsView();
    QWidget* progressView();
    QWidget* learnerSelector();
    void markEdited(const QString& learnerId, const QString& text);

    QList<QJsonObject> learners() const;
    QList<QJsonObject> papers() const;
    std::optional<QJsonObject> paper() const;
    int revision() const;
    bool writable() const;
    bool isAdmin() const;
    bool learnerHasResults() const;

    QString m_sittingId;
    exams::MockService m_service;
    std::optional<QJsonObject> m_record;
    std::optional<QJsonObject> m_results;
    QJsonArray m_progress;
    QMap<QString, QString> m_markTexts;
    QString m_paperId;
    QString m_learnerId;
    QString m_subjectId;
    QString m_section = QStringLiteral("marks");
    bool m_busy = true;
    bool m_dirty = false;

    QProgressBar* m_busyBar;
    QLabel* m_error;
    QPushButton* m_retry;
    QVBoxLayout* m_content;
    // The controls of the drawn content whose state follows busy and dirty.
    struct Controls {
        QPointer<QPushButton> refresh, assign, status, save, printOne, printAll;
        QList<QPointer<QWidget>> whileIdle; // enabled when not busy
        QList<QPointer<QLineEdit>> marks;
        QPointer<QLabel> unsaved, noProgress;
    } m_controls;
};

} // namespace velmora::app
