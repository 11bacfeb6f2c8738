#pragma once

#include "app/core/assessment/assessment_service.h"
#include "app/core/assessment/marks_sheet.h"
#include "app/core/common/serial_tasks.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class KeptScrollArea;
class MarksGrid;
class MarksPeriodSummary;
class SbaActivityPage;

// Mark entry: the teacher picks a teaching scope and one of its assessment periods, types raw
// marks against each component, and saves them to the school or submits the period. Typed marks
// that are not saved yet are kept as a device draft (400 ms after the last change, when the
// window is deactivated, minimised or closed, when the page goes and at sign-out) and offered
// again when the period opens, so a crash or a closed window never loses them. periodId is the
// assessment period to open first. F5 and Refresh write the draft and open the period again,
// which offers the draft for review against the marks stored meanwhile; the cell that had the
// focus has it again once the period is shown anew.
class MarksPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit MarksPage(std::optional<QString> periodId, QWidget* parent = nullptr);
    ~MarksPage() override;

    const std::optional<QString>& periodId() const { return m_periodId; }

    // Reads the scopes again and opens the chosen scope and period.
    QCoro::Task<void> load();
    QCoro::Task<void> chooseAssignment(QJsonObject assignment,
                                       std::optional<QString> preferredPeriodId = {});
    // Opens the period; alreadyRead: its sheet, read for it moments ago.
    QCoro::Task<void> openPeriod(QJsonObject period,
                                 std::optional<assessment::PeriodSheet> alreadyRead = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readAgainWhenBack(const QJsonObject& assignment, const std::optional<QString>& periodId);
    // Whether marks may be edited, imported, saved and submitted now.
    bool entryOpen() const;
    QString draftKey() const;
    QCoro::Task<void> persistDraft();
    void persistDraftLater();
    QCoro::Task<void> restoreDraft();
    // Runs a save or a submission with entry closed and shows its failure.
    QCoro::Task<void> whileSaving(PageAction action);
    QCoro::Task<void> saveAll();
    QCoro::Task<void> learnOwnWrites(QString periodId, QJsonArray sentRows);
    QCoro::Task<void> submit();
    QCoro::Task<void> resolveReview(QString key, bool useDraftValue);
    // Fills cells of the open period from a spreadsheet, as unsaved marks and into the draft.
    QCoro::Task<void> importMarks();
    // Shows the period's SBA activity register over the page; the period opens again after.
    void openSbaRegister();
    void cellEdited(const QString& key, const QString& text);
    // Before a reload: the cell with the focus is noted, and the focus waits on the page while the
    // grid is drawn anew; after it, the cell takes it back, unless the user has put it elsewhere.
    void keepFocusThroughReload();
    void giveFocusBackAfterReload();
    void message(const QString& text);
    void fail(const std::exception_ptr& error);

    QWidget* buildHeader();
    QWidget* buildSelection();
    void showPeriod();
    void showReview();
    void refresh();
    void fillAssignments();
    void fillPeriods();

    std::optional<QString> m_periodId;
    QString m_userId;
    QString m_schoolId;
    QJsonArray m_assignments;
    QJsonObject m_assignment;
    QJsonArray m_periods;
    assessment::MarksSheet m_sheet;
    QString m_statusText;
    bool m_loadingPeriod = false;
    bool m_saving = false;
    bool m_importing = false;
    bool m_closing = false;
    // The cell that had the focus when a reload started, and where its text cursor stood.
    std::optional<std::pair<QString, int>> m_focusBeforeReload;
    QTimer m_draftTimer;
    SerialTasks m_draftWrites;

    QPushButton* m_sbaButton;
    QPushButton* m_importButton;
    QPushButton* m_saveButton;
    QPushButton* m_submitButton;
    QLabel* m_status;
    QVBoxLayout* m_reviewHolder;
    QComboBox* m_assignmentChoice;
    QLabel* m_periodLabel;
    QComboBox* m_periodChoice;
    QVBoxLayout* m_periodDetails;
    QVBoxLayout* m_bodyHolder;
    QPointer<MarksGrid> m_grid;
    // Made once: each grid's rows go into it.
    KeptScrollArea* m_gridRows;
    QPointer<MarksPeriodSummary> m_summary;
    QPointer<SbaActivityPage> m_sbaPage;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace velmora::app
