#pragma once

#include "app/core/assignments/assignment_rules.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// The administrators' teaching assignments: which teacher teaches which subject to which class
// in which year. Lists, filters and searches them, removes single ones, and sets one teacher's
// whole set of classes and subjects for a year in one dialog.
class LongList;

class AssignmentsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit AssignmentsPage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Lists {
        QJsonArray teachers;
        QJsonArray classes;
        QJsonArray years;
        QJsonArray assignments;
    };

    QCoro::Task<void> load();
    QCoro::Task<void> remove(QJsonObject row);
    QCoro::Task<void> manage();
    void apply(Lists lists);
    void fillChoices();
    void renderStatistics();
    void renderList();
    void arrange();
    void setSaving(bool saving);
    void report(const std::exception& error);
    bool isNarrow() const;

    Lists m_lists;
    bool m_saving = false;
    QString m_bulkTeacher;
    QString m_bulkYear;
    assignments::assignment_rules::Filter m_filter;
    bool m_narrowShown = false;

    QPushButton* m_refresh;
    QWidget* m_statistics;
    QWidget* m_panels;
    QComboBox* m_teacher;
    QComboBox* m_year;
    QPushButton* m_manage;
    QLineEdit* m_search;
    QComboBox* m_filterTeacher;
    QComboBox* m_filterClass;
    QComboBox* m_filterYear;
    QLabel* m_count = nullptr;
    QLabel* m_note = nullptr;
    LongList* m_rows = nullptr;
};

} // namespace velmora::app
