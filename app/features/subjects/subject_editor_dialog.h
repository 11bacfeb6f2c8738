#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>
#include <QList>
#include <functional>

class QLabel;
class QLineEdit;

namespace velmora::app {

// What the subject editor gives back: the three values as typed.
struct SubjectFields {
    QString name;
    QString code;
    QString phase;
};

// Adds a subject (no row) or edits one: name, code (typed in capitals) and coverage, each
// required. It saves them with save once all three are filled in, and stays open until the save
// ends.
class SubjectEditorDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(SubjectFields)>;

    SubjectEditorDialog(QWidget* parent, const QJsonObject& row, Save save);

    SubjectFields fields() const;

private:
    bool validate();

    bool m_isNew;
    QList<QLineEdit*> m_edits;
    QList<QLabel*> m_errors;
};

} // namespace velmora::app
