#pragma once

#include "app/widgets/dialog_base.h"

#include <QString>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace velmora::app {

// A teaching tool's form: a title and the teacher's own text, saved as a resource. "Save"
// accepts; "Cancel" or a click outside rejects.
class TeachingToolDialog : public DialogBase {
    Q_OBJECT
public:
    // forLabel names the assignment the resource is for (none: a general resource); an empty hint
    // shows no hint line.
    TeachingToolDialog(QWidget* parent, const QString& toolTitle,
                       const std::optional<QString>& forLabel, const QString& hint);
    QString title() const;
    QString content() const;

private:
    QLineEdit* m_title;
    QPlainTextEdit* m_content;
};

// The Marking Assistant: a score, its maximum and an observation. "Prepare feedback" accepts.
class MarkingAssistantDialog : public DialogBase {
    Q_OBJECT
public:
    MarkingAssistantDialog(QWidget* parent, const std::optional<QString>& assignmentLabel);
    QString score() const;
    QString maximum() const;
    QString observation() const;

private:
    QLineEdit* m_score;
    QLineEdit* m_maximum;
    QPlainTextEdit* m_observation;
};

// The school's teaching context, one free text. "Save context" accepts.
class TeachingContextDialog : public DialogBase {
    Q_OBJECT
public:
    TeachingContextDialog(QWidget* parent, const QString& text);
    QString text() const;

private:
    QPlainTextEdit* m_text;
};

} // namespace velmora::app
