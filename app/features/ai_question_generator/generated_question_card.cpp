/*
 * Builds the editable card of one generated question and ties its inputs to a single callback. The
 * JSON object is read once, while the card is built; after that data only flows outwards, as a
 * field name and its new value, under the same names the values were read by. Type, difficulty and
 * marks are plain labels, so no change to them is ever passed up. The options are the special
 * case: their fields share one array, which is sent whole.
 */
#include "app/features/ai_question_generator/generated_question_card.h"

#include "app/core/common/row_values.h"
#include "app/features/exams/exam_form_fields.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <memory>

namespace velmora::app {

using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

QWidget* headerLine(int position, const QJsonObject& question) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Positions count from 0 and the badge from 1, so position 0 shows "1".
    QLabel* badge =
        theme::label(QString::number(position + 1), TextRole::BodyStrong, Tone::Accent, false);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(30, 30);
    theme::setSurface(badge, Surface::Avatar);
    row->addWidget(badge);
    row->addWidget(theme::label(textOf(question.value(QStringLiteral("question_type"))) +
                                    QStringLiteral(" · ") +
                                    textOf(question.value(QStringLiteral("difficulty"))),
                                TextRole::BodySmall, Tone::Secondary),
                   1);
    // Missing or null marks show as 1. Any other value, 0 included, goes through textOf().
    const QJsonValue marks = question.value(QStringLiteral("marks"));
    row->addWidget(
        theme::label((marks.isUndefined() || marks.isNull() ? QStringLiteral("1") : textOf(marks)) +
                         QStringLiteral(" mark(s)"),
                     TextRole::CaptionStrong, Tone::Accent, false));
    return box;
}

} // namespace

QWidget* generatedQuestionCard(int position, const QJsonObject& question,
                               QuestionFieldChange changed) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(headerLine(position, question));

    QPlainTextEdit* text =
        exam_form::textArea(textOf(question.value(QStringLiteral("question_text"))), 2, 5);
    // Connected once the area has been made with its text, so filling it is not passed up as an
    // edit. The signal carries no text, hence the read from the area itself.
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [text, changed] {
        changed(QStringLiteral("question_text"), text->toPlainText());
    });
    column->addWidget(captioned(QStringLiteral("Question"), text));

    // Each option field writes its own item into the list as edited so far.
    auto options =
        std::make_shared<QJsonArray>(question.value(QStringLiteral("options")).toArray());
    // The handlers share one array through the pointer, and it lives as long as they do. With
    // options "3" and "4", changing A to "5" sends "5", "4"; changing B to "6" then sends "5",
    // "6". With a copy in each handler, the second edit would bring the old "3" back. A question
    // without options gives an empty array and no option fields.
    for (qsizetype i = 0; i < options->size(); ++i) {
        QLineEdit* option = exam_form::lineField(textOf(options->at(i)));
        QObject::connect(option, &QLineEdit::textEdited, option,
                         [options, i, changed](const QString& typed) {
                             (*options)[i] = typed;
                             changed(QStringLiteral("options"), *options);
                         });
        // The letter follows the index: 0 gives "Option A", 2 gives "Option C".
        column->addWidget(captioned(QStringLiteral("Option ") + QChar(int('A' + i)), option));
    }

    QLineEdit* answer =
        exam_form::lineField(textOf(question.value(QStringLiteral("correct_answer"))));
    QObject::connect(answer, &QLineEdit::textEdited, answer, [changed](const QString& typed) {
        changed(QStringLiteral("correct_answer"), typed);
    });
    column->addWidget(captioned(QStringLiteral("Correct answer"), answer));

    QPlainTextEdit* explanation =
        exam_form::textArea(textOf(question.value(QStringLiteral("explanation"))), 2, 4);
    QObject::connect(explanation, &QPlainTextEdit::textChanged, explanation,
                     [explanation, changed] {
                         changed(QStringLiteral("explanation"), explanation->toPlainText());
                     });
    column->addWidget(captioned(QStringLiteral("Explanation / marking guidance"), explanation));

    GlassCardOptions padded;
    padded.padding = QMargins(18, 16, 18, 16);
    return new GlassCard(content, padded);
}

} // namespace velmora::app
