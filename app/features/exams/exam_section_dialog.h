#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace velmora::app {

struct NewSectionInput {
    QString title;
    QString instructions;
};

// "Add section": the section's title, proposed by the page, and its instructions. A click
// outside closes it like "Cancel".
class ExamSectionDialog : public DialogBase {
    Q_OBJECT
public:
    ExamSectionDialog(QWidget* parent, const QString& suggestedTitle);

    NewSectionInput input() const;
    // None when it was closed other than through "Add section".
    static QCoro::Task<std::optional<NewSectionInput>> ask(QWidget* parent, QString suggestedTitle);

private:
    QLineEdit* m_title;
    QPlainTextEdit* m_instructions;
};

} // namespace velmora::app
