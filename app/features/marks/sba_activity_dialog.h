#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora::app {

// A new SBA activity as the teacher describes it.
struct NewSbaActivity {
    QString title; // trimmed
    QString kind;  // "assignment", "classwork" or "test"
    double maximum = 0;
};

// "Add SBA activity": title, type and maximum mark, checked when "Add" is pressed and then added
// with save, the dialog open until that ends. "Cancel", a click outside or Escape closes it
// without an activity.
class SbaActivityDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(NewSbaActivity)>;

    SbaActivityDialog(QWidget* parent, Save save);

    // The activity when the fields are valid; otherwise shows why under each field.
    std::optional<NewSbaActivity> checked();

private:
    QLineEdit* m_title;
    QComboBox* m_kind;
    QLineEdit* m_maximum;
    QLabel* m_titleError;
    QLabel* m_maximumError;
};

} // namespace velmora::app
