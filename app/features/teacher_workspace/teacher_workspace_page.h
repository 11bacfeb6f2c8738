/*
 * Declares the teacher's landing page as one widget that keeps its rows as raw JSON beside
 * pointers to the widgets it updates. The four values of Lists match the first four data members
 * type for type, so a full set of rows can be handed to apply() in one piece. The chosen year, the
 * selected assignment and the search text are held apart from those rows. Operations that may
 * suspend are declared as QCoro tasks, the others as plain calls.
 */
#pragma once

#include "app/widgets/page/workspace_page.h"
#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class ElidedLabel;

// Where teachers land: their teaching assignments of one year, shortcuts to
// marks, assessments, results and reports, the eight teaching tools that save
// resources, the saved resources, and the school's teaching context.
class TeacherWorkspacePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit TeacherWorkspacePage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Lists {
        std::optional<QString> fullName; // none without a staff profile
        QJsonArray assignments;
        QJsonArray resources;
        QJsonArray years;
    };

    QCoro::Task<void> load();
    void apply(Lists lists);
    void render();
    void renderResources();
    void chooseYear(const QString& yearId);
    void chooseAssignment(const QString& assignmentId);
    // The strings are taken by value because a coroutine can outlive its caller's arguments; a
    // reference could dangle after the first suspension.
    QCoro::Task<void> openTool(QString typeCode, QString title, QString hint);
    QCoro::Task<void> markingAssistant();
    QCoro::Task<void> contextEditor();
    QCoro::Task<void> deleteResource(QString resourceId);
    // Static, so it has no page to read from: the assignment must come in as an argument, with
    // nullopt for none.
    static PageAction resourceSave(QString typeCode, QString title, QString content,
                                   std::optional<QJsonObject> assignment);
    void openRoute(const QString& path);
    QList<QJsonObject> visibleAssignments() const;

    std::optional<QString> m_fullName;
    QJsonArray m_assignments;
    QJsonArray m_resources;
    QJsonArray m_years;
    QString m_yearId;
    // Holds the whole row, not just its id; an empty optional means that no assignment is
    // selected.
    std::optional<QJsonObject> m_selected;
    QString m_search;

    QLabel* m_greeting;
    QBoxLayout* m_scopePair = nullptr;
    QComboBox* m_yearBox;
    QComboBox* m_assignmentBox;
    QLabel* m_count;
    QWidget* m_noAssignments;
    QWidget* m_assigned;
    QHBoxLayout* m_cards;
    ElidedLabel* m_selectedLabel;
    QLabel* m_resourceCount;
    QLineEdit* m_searchField;
    QVBoxLayout* m_resourceRows;
};

} // namespace velmora::app
