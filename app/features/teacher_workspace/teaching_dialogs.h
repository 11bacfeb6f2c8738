#pragma once

#include "app/widgets/dialog_base.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora::app {

// The base of the teaching workspace's forms: its save runs with the form open, which closes
// accepted once saved and stays open with the failure's sentence otherwise, keeping what was
// typed.
class TeachingFormDialog : public DialogBase {
    Q_OBJECT
protected:
    TeachingFormDialog(QWidget* parent, const QString& title);
    // Adds "Cancel" and the save button, which runs write() when pressed.
    void addButtons(const QString& saveText, std::function<std::optional<PageAction>()> write);
    // The form's fields, above the failure's sentence.
    void setForm(QWidget* form);

private:
    QCoro::Task<void> save();

    std::function<std::optional<PageAction>()> m_write;
    QPushButton* m_save = nullptr;
    QLabel* m_error;
};

// A teaching tool's form: a title and the teacher's own text, saved as a resource. A blank title
// closes the form and saves nothing; "Cancel" or a click outside saves nothing either.
class TeachingToolDialog : public TeachingFormDialog {
    Q_OBJECT
public:
    using Write = std::function<PageAction(QString title, QString content)>;
    // forLabel names the assignment the resource is for (none: a general resource); an empty hint
    // shows no hint line.
    TeachingToolDialog(QWidget* parent, const QString& toolTitle,
                       const std::optional<QString>& forLabel, const QString& hint, Write write);

private:
    QLineEdit* m_title;
    QPlainTextEdit* m_content;
};

// The Marking Assistant: a score, its maximum and an observation, saved as feedback by
// "Prepare feedback".
class MarkingAssistantDialog : public TeachingFormDialog {
    Q_OBJECT
public:
    using Write = std::function<PageAction(QString score, QString maximum, QString observation)>;
    MarkingAssistantDialog(QWidget* parent, const std::optional<QString>& assignmentLabel,
                           Write write);
    QString score() const;
    QString maximum() const;
    QString observation() const;

private:
    QLineEdit* m_score;
    QLineEdit* m_maximum;
    QPlainTextEdit* m_observation;
};

// The school's teaching context, one free text, saved by "Save context".
class TeachingContextDialog : public TeachingFormDialog {
    Q_OBJECT
public:
    using Write = std::function<PageAction(QString text)>;
    TeachingContextDialog(QWidget* parent, const QString& text, Write write);

private:
    QPlainTextEdit* m_text;
};

} // namespace velmora::app
