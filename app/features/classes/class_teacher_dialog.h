#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora::app {

// The class teacher of one class in one academic year, and whether that teacher may register
// and edit the class's learners.
struct ClassTeacherChoice {
    QString yearId;
    std::optional<QString> teacherId; // none: "Not assigned"
    bool mayRegister = false;
};

// Chooses the class teacher of a class for an academic year. Switching the year reads that
// year's stored choice; only the reply to the latest switch fills the dialog, whatever order the
// replies come in. It is accepted once the choice is saved.
class ClassTeacherDialog : public DialogBase {
    Q_OBJECT
public:
    // The stored choice of a year: `teacher_user_id` and `can_register_learners`, or none.
    using Reader = std::function<QCoro::Task<std::optional<QJsonObject>>(QString yearId)>;
    using Saver = std::function<QCoro::Task<void>(ClassTeacherChoice choice)>;

    ClassTeacherDialog(QWidget* parent, const QString& className, const QJsonArray& years,
                       const QJsonArray& teachers, ClassTeacherChoice initial, Reader reader,
                       Saver saver);

    ClassTeacherChoice choice() const { return m_choice; }

private:
    QCoro::Task<void> changeYear(QString yearId);
    QCoro::Task<void> save();
    void refresh();

    Reader m_read;
    Saver m_save;
    ClassTeacherChoice m_choice;
    bool m_saving = false;
    bool m_loadingYear = false;
    QString m_error;
    LatestRequest m_yearLoads;

    QComboBox* m_year;
    QComboBox* m_teacher;
    QWidget* m_teacherField = nullptr;
    QProgressBar* m_yearProgress;
    QCheckBox* m_mayRegister;
    QLabel* m_errorLine;
    QPushButton* m_cancel;
    QPushButton* m_saveButton;
};

} // namespace velmora::app
