#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace velmora::app {

class LongList;

// The class teacher's own classes: the learners of the chosen class-teacher assignment, with
// registering and editing, spreadsheet import, report comments, the class list export and the way
// to the attendance register. One action runs at a time; every action that can change learners
// reloads the list afterwards.
class ClassLearnersPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit ClassLearnersPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QWidget* assignmentPanel();
    QCoro::Task<void> loadLearners();
    QCoro::Task<void> chooseAssignment(int index);
    // An action on the selected assignment; its failure is shown under the list.
    using AssignmentAction = std::function<QCoro::Task<void>(QJsonObject assignment)>;
    // Runs action unless another runs or nothing is selected, with the page busy meanwhile.
    QCoro::Task<void> runAction(AssignmentAction action);
    QCoro::Task<void> edit(std::optional<QJsonObject> learner);
    QCoro::Task<void> importLearners();
    QCoro::Task<void> reportComments(QJsonObject learner);
    QCoro::Task<void> editFor(QJsonObject assignment, std::optional<QJsonObject> learner);
    QCoro::Task<void> importFor(QJsonObject assignment);
    QCoro::Task<void> commentsFor(QJsonObject assignment, QJsonObject learner);
    QCoro::Task<void> exportClassList();
    QMenu* learnerMenu(const QJsonObject& learner, QWidget* owner);
    void setError(const QString& message);
    void render();
    void renderLearners();
    QWidget* learnerRow(const QJsonObject& learner);
    std::optional<QJsonObject> selected() const;
    bool canEditLearners() const;

    QJsonArray m_assignments;
    int m_selected = -1;
    QJsonArray m_learners;
    bool m_busy = false;
    QString m_error;
    LatestRequest m_learnerLoads;

    QToolButton* m_refresh;
    QProgressBar* m_loadingBar = nullptr;
    QLabel* m_noAssignments = nullptr;
    QWidget* m_assignmentPanel = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_attendance = nullptr;
    QComboBox* m_choice = nullptr;
    QWidget* m_editActions = nullptr;
    QPushButton* m_register = nullptr;
    QPushButton* m_import = nullptr;
    QLabel* m_cannotEdit = nullptr;
    LongList* m_rows = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace velmora::app
