/*
 * Builds three teaching forms on one base class that handles saving. Each form's constructor
 * stacks its fields in a column, gives it to setForm() and then calls addButtons() with a lambda
 * that reads the fields at the moment of the press. A press runs save(), which asks that lambda
 * for a PageAction and passes it to saveThenClose(), together with callbacks that drive the save
 * button and the error line. A lambda that returns nothing closes the form as rejected, with no
 * write started.
 */
#include "app/features/teacher_workspace/teaching_dialogs.h"

#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Wide enough for the score and maximum side by side, narrow enough for a 420 pixel window.
constexpr int kFormWidth = 300;

// The layout belongs to the returned widget, which has no parent yet, so the caller must pass that
// widget on to setForm().
QWidget* form(QVBoxLayout** column) {
    auto* body = new QWidget;
    *column = new QVBoxLayout(body);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    return body;
}

QLabel* forLine(const QString& text) {
    return theme::label(text, theme::TextRole::BodyStrong);
}

} // namespace

// The error label starts hidden, so it takes no room in the column until save() has a sentence to
// show.
TeachingFormDialog::TeachingFormDialog(QWidget* parent, const QString& title)
    : DialogBase(parent, title)
    , m_error(theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Error)) {
    m_error->hide();
}

void TeachingFormDialog::setForm(QWidget* fields) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(scrollingForm(fields, kFormWidth));
    // Added beside the scrolling form and not inside it, so the failure stays in view however far
    // the fields are scrolled.
    column->addWidget(m_error);
    setContent(body);
}

void TeachingFormDialog::addButtons(const QString& saveText,
                                    std::function<std::optional<PageAction>()> write) {
    // Must be set before a press can arrive: save() calls it without a check, and an empty
    // std::function throws.
    m_write = std::move(write);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addButton(saveText);
    // Lets Enter in a single-line field press this button; in a multi-line field Enter still
    // starts a new line.
    m_save->setDefault(true);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

QCoro::Task<void> TeachingFormDialog::save() {
    // A press that arrives while a save is running stops here, before the fields are read again or
    // a second write is made.
    if (isSaving())
        co_return;
    std::optional<PageAction> write = m_write();
    if (!write) {
        done(QDialog::Rejected);
        co_return;
    }
    // The callbacks may run after the dialog has been destroyed. They hold this QPointer, which
    // turns null at that point, instead of a bare this.
    const QPointer<TeachingFormDialog> self(this);
    SubmitFeedback feedback{
        [self](bool saving) {
            if (self)
                self->m_save->setEnabled(!saving);
        },
        [self](const QString& sentence) {
            if (!self)
                return;
            self->m_error->setText(sentence);
            // An empty sentence hides the label again, so a cleared error leaves no blank line
            // behind.
            self->m_error->setVisible(!sentence.isEmpty());
        },
    };
    co_await saveThenClose(std::move(*write), std::move(feedback));
}

TeachingToolDialog::TeachingToolDialog(QWidget* parent, const QString& toolTitle,
                                       const std::optional<QString>& forLabel, const QString& hint,
                                       Write write)
    : TeachingFormDialog(parent, toolTitle)
    , m_title(textField(QStringLiteral("Title"), toolTitle))
    , m_content(notesField(QStringLiteral("Content / teacher notes"), 8)) {
    QVBoxLayout* column = nullptr;
    QWidget* body = form(&column);
    // Without a label the line is left out altogether, so a general resource shows no empty "For".
    if (forLabel)
        column->addWidget(forLine(QStringLiteral("For ") + *forLabel));
    column->addWidget(captioned(QStringLiteral("Title"), m_title));
    if (!hint.isEmpty())
        column->addWidget(theme::label(hint, theme::TextRole::BodySmall, theme::Tone::Secondary));
    column->addWidget(captioned(QStringLiteral("Content / teacher notes"), m_content));
    setForm(body);
    addButtons(QStringLiteral("Save"), [this, write]() -> std::optional<PageAction> {
        // Only the test is trimmed, not the value: a title of three spaces closes the form with
        // nothing saved, while " Quiz " reaches write() with its spaces kept.
        if (m_title->text().trimmed().isEmpty())
            return std::nullopt;
        return write(m_title->text(), m_content->toPlainText());
    });
}

MarkingAssistantDialog::MarkingAssistantDialog(QWidget* parent,
                                               const std::optional<QString>& assignmentLabel,
                                               Write write)
    : TeachingFormDialog(parent, QStringLiteral("Marking Assistant"))
    , m_score(textField(QStringLiteral("Score")))
    , m_maximum(textField(QStringLiteral("Maximum"), QStringLiteral("100")))
    , m_observation(notesField(QStringLiteral("Teacher observation"), 3)) {
    QVBoxLayout* column = nullptr;
    QWidget* body = form(&column);
    if (assignmentLabel)
        column->addWidget(forLine(*assignmentLabel));
    column->addWidget(fieldPair(captioned(QStringLiteral("Score"), m_score),
                                captioned(QStringLiteral("Maximum"), m_maximum), kFormWidth,
                                kFormWidth));
    column->addWidget(captioned(QStringLiteral("Teacher observation"), m_observation));
    setForm(body);
    // The three values are passed on as plain text, so an empty score arrives as an empty string
    // and any parsing is left to write(). An action is returned for every input, so this form
    // doesn't take the early close in save().
    addButtons(QStringLiteral("Prepare feedback"), [this, write]() -> std::optional<PageAction> {
        return write(score(), maximum(), observation());
    });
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

TeachingContextDialog::TeachingContextDialog(QWidget* parent, const QString& text, Write write)
    : TeachingFormDialog(parent, QStringLiteral("School teaching context"))
    , m_text(notesField(QStringLiteral("Curriculum, school values, templates, rules and local "
                                       "context"),
                        12, text)) {
    QVBoxLayout* column = nullptr;
    QWidget* body = form(&column);
    column->addWidget(captioned(
        QStringLiteral("Curriculum, school values, templates, rules and local context"), m_text));
    setForm(body);
    // Empty text is passed on as well: unlike the tool form, clearing the field and saving still
    // produces an action.
    addButtons(QStringLiteral("Save context"), [this, write]() -> std::optional<PageAction> {
        return write(m_text->toPlainText());
    });
}

} // namespace velmora::app
