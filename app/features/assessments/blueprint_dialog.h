#pragma once

#include "app/core/assessment/assessments_rules.h"
#include "app/widgets/dialog_base.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// "NaCCA assessment blueprint" of one period: purpose, mode, duration, total marks, curriculum
// reference, teacher notes and the coverage rows. Rows change only in the dialog until "Save
// blueprint" stores the blueprint with all of its rows at once; the dialog stays open, with
// everything typed, until the save succeeds.
class BlueprintDialog : public DialogBase {
    Q_OBJECT
public:
    // framework: the curriculum framework of the period's class level; blueprint: the period's
    // stored blueprint, if any.
    BlueprintDialog(QWidget* parent, const QJsonObject& period, const QJsonObject& framework,
                    const QJsonArray& competences, const std::optional<QJsonObject>& blueprint);

    const QJsonArray& rows() const { return m_rows; }

private:
    QCoro::Task<void> editRow(std::optional<qsizetype> position);
    QCoro::Task<void> save();
    void showRows();
    QWidget* rowCard(qsizetype position, const QJsonObject& row);
    void setSaving(bool saving);

    QString m_periodId;
    QString m_frameworkId;
    QJsonArray m_competences;
    QJsonArray m_rows;
    QComboBox* m_purpose;
    QComboBox* m_mode;
    QLineEdit* m_duration;
    QLineEdit* m_total;
    QLineEdit* m_version;
    QPlainTextEdit* m_notes;
    QVBoxLayout* m_rowList;
    QPushButton* m_add;
    QPushButton* m_cancel;
    QPushButton* m_save;
    bool m_saving = false;
};

} // namespace velmora::app
