#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora::app {

// Adds a class (no row) or edits one: its name and its level, Basic 2 to Basic 9 (Basic 7 for a
// new class or a row without a level). It saves them with save once the name is filled in, and
// stays open until the save ends.
class ClassEditorDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(QString name, int level)>;

    ClassEditorDialog(QWidget* parent, const QJsonObject& row, Save save);

private:
    QLineEdit* m_name;
    QComboBox* m_level;
    QLabel* m_error;
};

} // namespace velmora::app
