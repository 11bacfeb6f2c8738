#include "app/features/teacher_workspace/teaching_dialogs.h"

#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

constexpr int kFormWidth = 520;

QWidget* form(QVBoxLayout** column) {
    auto* body = new QWidget;
    *column = new QVBoxLayout(body);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    body->setMinimumWidth(kFormWidth);
    return body;
}

QLabel* forLine(const QString& text) {
    return theme::label(text, theme::TextRole::BodyStrong);
}

} // namespace

TeachingToolDialog::TeachingToolDialog(QWidget* parent, const QString& toolTitle,
                                       const std::optional<QString>& forLabel, const QString& hint)
    : DialogBase(parent, toolTitle)
    , m_title(textField(QStringLiteral("Title"), toolTitle))
    , m_content(notesField(QStringLiteral("Content / teacher notes"), 8)) {
    QVBoxLayout* column = nullptr;
    QWidget* body = form(&column);
    if (forLabel)
        column->addWidget(forLine(QStringLiteral("For ") + *forLabel));
    column->addWidget(captioned(QStringLiteral("Title"), m_title));
    if (!hint.isEmpty())
        column->addWidget(theme::label(hint, theme::TextRole::BodySmall, theme::Tone::Secondary));
    column->addWidget(captioned(QStringLiteral("Content / teacher notes"), m_content));
    setContent(scrollingForm(body, kFormWidth));
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addAction(QStringLiteral("Save"), true);
}

QString TeachingToolDialog::title() const {
    return m_title->text();
}

QString TeachingToolDialog::content() const {
    return m_content->toPlainText();
}

MarkingAssistantDialog::MarkingAssistantDialog(QWidget* parent,
                                               const std::optional<QString>& assignmentLabel)
    : DialogBase(parent, QStringLiteral("Marking Assistant"))
    , m_score(textField(QStringLiteral("Score")))
    , m_maximum(textField(QStringLiteral("Maximum"), QStringLiteral("100")))
    , m_observation(notesField(QStringLiteral("Teacher observation"), 3)) {
    QVBoxLayout* column = nullptr;
    QWidget* body = form(&column);
    if (assignmentLabel)
        column->addWidget(forLine(*assignmentLabel));
    column->addWidget(fieldPair(captioned(QStringLiteral("Score"), m_score),
                                captioned(QStringLiteral("Maximum"), m_maximum), kFormWidth, 300));
    column->addWidget(captioned(QStringLiteral("Teacher observation"), m_observation));
    setContent(scrollingForm(body, kFormWidth));
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addAction(QStringLiteral("Prepare feedback"), true);
}

QString MarkingAssistantDialog::score() const {
    return m_score->text();
}

QString MarkingAssistantDialog::maximum() const {
    return m_maximum->text();
}

QString MarkingAssistantDialog::observation() const {
    return m_observation->toPlainText();
}

TeachingContextDialog::TeachingContextDialog(QWidget* parent, const QString& text)
    : DialogBase(parent, QStringLiteral("School teaching context"))
    , m_text(notesField(QStringLiteral("Curriculum, school values, templates, rules and local "
                                       "context"),
                        12, text)) {
    QVBoxLayout* column = nullptr;
    QWidget* body = form(&column);
    column->addWidget(captioned(
        QStringLiteral("Curriculum, school values, templates, rules and local context"), m_text));
    setContent(scrollingForm(body, kFormWidth));
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addAction(QStringLiteral("Save context"), true);
}

QString TeachingContextDialog::text() const {
    return m_text->toPlainText();
}

} // namespace velmora::app
