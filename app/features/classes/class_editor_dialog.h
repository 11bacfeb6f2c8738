#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora::app {

// Adds a class (no row) or edits one: its name and its level, Basic 2 to Basic 9 (Basic 7 for a
// new class or a row without a level). It closes with the values only when the name is filled in.
class ClassEditorDialog : public DialogBase {
    Q_OBJECT
public:
    ClassEditorDialog(QWidget* parent, const QJsonObject& row);

    QString name() const;
    int level() const;

private:
    QLineEdit* m_name;
    QComboBox* m_level;
    QLabel* m_error;
};

} // namespace velmora::app
