#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QWidget;

namespace velmora::app {

// One teacher's subjects in each class for one academic year, on a grid of subjects against
// classes; "Save assignments" replaces that year's assignments with the ticked ones. Only the
// buttons close it.
class TeachingAssignmentsDialog : public DialogBase {
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<void>()>;

    // years and assignments are the teachers page's (every year); reload refreshes that page
    // after a save.
    TeachingAssignmentsDialog(QWidget* parent, QString teacherId, const QString& teacherName,
                              QJsonArray years, QJsonArray assignments, Reload reload);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    void changeYear(const QString& yearId);
    void toggle(const QString& key, bool ticked);
    void refresh();
    void buildGrid();

    QString m_teacherId;
    QJsonArray m_years;
    QJsonArray m_assignments;
    Reload m_reload;
    bool m_loading = true;
    bool m_saving = false;
    QList<QJsonObject> m_classes;
    QList<QJsonObject> m_subjects;
    QString m_yearId;
    QList<QString> m_selection;              // keys in the order they were ticked
    QHash<QString, QSet<QString>> m_offered; // class id → subject ids with an active link
    QString m_unread;                        // why the grid could not be read; empty once it was

    QLabel* m_badge;
    QComboBox* m_year;
    QWidget* m_yearField;
    QPushButton* m_clear;
    QLabel* m_info;
    QWidget* m_content;
    QStackedLayout* m_stack;
    QGridLayout* m_grid;
    QWidget* m_gridHost;
    QPushButton* m_cancel;
    QPushButton* m_saveButton;
};

} // namespace velmora::app
