#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// The school's subject catalogue: every administrator adds, edits, archives, restores and deletes
// subjects here; other staff read the active ones.
class SubjectsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit SubjectsPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QCoro::Task<void> editSubject(QJsonObject row = {});
    QCoro::Task<void> toggleSubject(QJsonObject row);
    QCoro::Task<void> deleteSubject(QJsonObject row);
    // Runs a change and reloads; a failure shows its sentence and leaves the list as it was.
    QCoro::Task<void> change(PageAction write);
    void rebuild();
    QWidget* subjectRow(const QJsonObject& row);

    QJsonArray m_rows;
    bool m_showArchived = false;
    bool m_admin = false;
    QWidget* m_actions;
    QPushButton* m_archivedToggle;
    QVBoxLayout* m_list;
};

} // namespace velmora::app
