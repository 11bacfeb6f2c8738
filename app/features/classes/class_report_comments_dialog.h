#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora::app {

// Asks for the term of the report, starting at the first of terms (the latest); none when the
// user cancels or clicks outside.
QCoro::Task<std::optional<QString>> chooseReportTerm(QWidget* parent, QJsonArray terms);

// Which learner report the comments belong to.
struct ReportCommentsTarget {
    QString classId;
    QString termId;
    QString studentId;
    QString learnerName;
};

// The class teacher's four comments of one learner's term report. A published report is shown
// read-only with only "Close"; a failed save keeps the dialog open with the typed texts.
class ClassReportCommentsDialog : public DialogBase {
    Q_OBJECT
public:
    ClassReportCommentsDialog(QWidget* parent, ReportCommentsTarget target, QJsonObject record);

private:
    QCoro::Task<void> save();
    void setSaving(bool saving);

    ReportCommentsTarget m_target;
    QList<std::pair<QString, QPlainTextEdit*>> m_fields;
    QLabel* m_error = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_save = nullptr;
    bool m_saving = false;
};

} // namespace velmora::app
