#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// The school's class ladder: search and paging over the classes, three counters, and for
// administrators adding, editing, archiving, restoring and deleting classes, the one-step
// standard set-up, and each class's teacher and subjects.
class ClassesPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit ClassesPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QCoro::Task<void> editClass(QJsonObject row = {});
    QCoro::Task<void> toggleClass(QJsonObject row);
    QCoro::Task<void> deleteClass(QJsonObject row);
    QCoro::Task<void> setupStandardStructure();
    QCoro::Task<void> assignClassTeacher(QJsonObject row);
    QCoro::Task<void> manageSubjects(QJsonObject row);
    void rebuild();
    void rebuildList();
    QWidget* pagination(int total);
    QWidget* classCard(const QJsonObject& row);
    QWidget* setupBanner();
    QWidget* counters();

    QJsonArray m_rows;
    QJsonArray m_subjects;
    QMap<QString, int> m_subjectCounts;
    bool m_showArchived = false;
    bool m_admin = false;
    bool m_settingUp = false;
    int m_page = 0;

    QPushButton* m_add;
    QLineEdit* m_search;
    QPushButton* m_archivedToggle;
    QVBoxLayout* m_top;  // banner and counters
    QVBoxLayout* m_list; // pagination, cards or the empty panel
};

} // namespace velmora::app
