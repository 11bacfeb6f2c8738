#pragma once

#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// Drafting questions with the backend's generator: a subject, a class, a topic, the type,
// difficulty, number and marks of the questions; the questions come back as editable cards and
// are saved as unapproved drafts for review. A set is filed under the subject and class it was
// generated for, and a save removes only the questions it saved, so a generation that ends
// during a save keeps its new questions.
class AIQuestionGeneratorPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit AIQuestionGeneratorPage(QWidget* parent = nullptr);

    // The form's controls flow two to a row from this width inside the card on.
    static constexpr int twoColumnWidth = breakpoint::row(720);

private:
    QCoro::Task<void> loadStructure();
    QCoro::Task<void> generate();
    QCoro::Task<void> save();
    void updateQuestion(int position, const QString& field, const QJsonValue& value);
    void showQuestions();
    void showGenerating();
    void showSaving();
    void say(const QString& message);

    QComboBox* m_subject;
    QComboBox* m_class;
    QLineEdit* m_topic;
    QLineEdit* m_subtopic;
    QComboBox* m_type;
    QComboBox* m_difficulty;
    QComboBox* m_count;
    QLineEdit* m_marks;
    QPlainTextEdit* m_instructions;
    QPushButton* m_generate;
    QPushButton* m_save;
    QWidget* m_review;
    QVBoxLayout* m_cards;

    QJsonArray m_subjects;
    QJsonArray m_classes;
    // The questions as edited, each with a key of its own so that a save removes what it saved.
    QJsonArray m_questions;
    QList<quint64> m_keys;
    quint64 m_nextKey = 0;
    // The subject and class the current questions were generated for.
    QString m_generatedSubject;
    QString m_generatedClass;
    bool m_generating = false;
    bool m_saving = false;
};

} // namespace velmora::app
