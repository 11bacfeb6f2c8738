/*
 * Collects the settings for a set of exam questions, has them generated, lets the user edit them
 * and saves them as drafts. loadStructure() fills the subject and class boxes, generate() turns
 * the form into a request and replaces the question list, showQuestions() builds a card per
 * question, and edits in a card come back through updateQuestion(). save() sends the list and
 * removes what was saved. m_questions and m_keys run in parallel, one key per question. Generating
 * and saving have separate flags and may overlap, so save() works on copies and matches by key
 * afterwards.
 */
#include "app/features/ai_question_generator/ai_question_generator_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/exams/ai_question_service.h"
#include "app/core/school/classes_service.h"
#include "app/core/school/subjects_service.h"
#include "app/features/ai_question_generator/generated_question_card.h"
#include "app/features/exams/exam_form_fields.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/glass_section_header.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace velmora::app {

namespace {

// The idle captions, needed at construction and again whenever a button returns from its busy
// text.
const QString kGenerate = QStringLiteral("Generate questions");
const QString kSave = QStringLiteral("Save as drafts");

// chosen is a position, not a value: 1 selects "Medium" among the difficulties and "10" among the
// counts. The request is built from the item data, so labels can change freely.
QComboBox* choice(const QList<std::pair<QString, QVariant>>& entries, int chosen = 0) {
    QComboBox* box = exam_form::dropDown();
    for (const auto& [text, value] : entries)
        box->addItem(text, value);
    box->setCurrentIndex(chosen);
    return box;
}

// Fills box with the rows; a reload keeps the choice made while the rows still offer it.
void fillRows(QComboBox* box, const QJsonArray& rows) {
    // Must be read before clear(), which drops the current item and its data.
    const QVariant chosen = box->currentData();
    box->clear();
    for (const QJsonValue& row : rows)
        box->addItem(textOf(row.toObject().value(QStringLiteral("name"))),
                     textOf(row.toObject().value(QStringLiteral("id"))));
    // The choice is found again by id, so it survives a new order of the rows. If the id is gone,
    // the box keeps whatever the refill selected.
    if (const int kept = box->findData(chosen); kept >= 0)
        box->setCurrentIndex(kept);
}

// An id that is not among the rows gives an empty name.
QString nameOf(const QJsonArray& rows, const QString& id) {
    for (const QJsonValue& row : rows) {
        if (textOf(row.toObject().value(QStringLiteral("id"))) == id)
            return textOf(row.toObject().value(QStringLiteral("name")));
    }
    return QString();
}

// The marks per question as typed: a number with spaces around it allowed; anything else is 0.
double marksOf(const QString& typed) {
    bool number = false;
    const double marks = typed.trimmed().toDouble(&number);
    return number && std::isfinite(marks) ? marks : 0;
}

} // namespace

AIQuestionGeneratorPage::AIQuestionGeneratorPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_subject(exam_form::dropDown())
    , m_class(exam_form::dropDown())
    , m_topic(exam_form::lineField(QString(), QStringLiteral("e.g. Fractions")))
    , m_subtopic(exam_form::lineField(QString()))
    , m_type(choice({{QStringLiteral("Multiple choice"), QStringLiteral("multiple_choice")},
                     {QStringLiteral("True / False"), QStringLiteral("true_false")},
                     {QStringLiteral("Short answer"), QStringLiteral("short_answer")},
                     {QStringLiteral("Essay / theory"), QStringLiteral("essay")}}))
    , m_difficulty(choice({{QStringLiteral("Easy"), QStringLiteral("easy")},
                           {QStringLiteral("Medium"), QStringLiteral("medium")},
                           {QStringLiteral("Hard"), QStringLiteral("hard")}},
                          1))
    , m_count(choice({{QStringLiteral("5"), 5},
                      {QStringLiteral("10"), 10},
                      {QStringLiteral("15"), 15},
                      {QStringLiteral("20"), 20},
                      {QStringLiteral("30"), 30}},
                     1))
    , m_marks(exam_form::lineField(QStringLiteral("1")))
    , m_instructions(exam_form::textArea(QString(), 2, 4))
    , m_generate(theme::button(kGenerate))
    , m_save(theme::button(kSave))
    , m_review(new QWidget)
    , m_cards(new QVBoxLayout) {
    // A hint for on-screen keyboards, not a check; the text is judged by marksOf() when
    // generating.
    m_marks->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_instructions->setPlaceholderText(
        QStringLiteral("Focus on Ghanaian curriculum terminology and age-appropriate wording."));

    setSubtitle(QStringLiteral("Generate curriculum-focused questions, review them, then save "
                               "them as unapproved drafts."));
    // loadStructure() catches nothing itself, so the look of a failed read is left to the base
    // page and chosen here.
    setFailureLook(Failure::SnackBar);
    setReload([this] { loadStructure(); });

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    auto* controls = new QWidget;
    auto* grid =
        new ColumnGridLayout(ColumnGridLayout::thresholds({{twoColumnWidth, 2}}), 12, {}, controls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(captioned(QStringLiteral("Subject"), m_subject));
    grid->addWidget(captioned(QStringLiteral("Class"), m_class));
    grid->addWidget(captioned(QStringLiteral("Topic *"), m_topic));
    grid->addWidget(captioned(QStringLiteral("Subtopic (optional)"), m_subtopic));
    grid->addWidget(captioned(QStringLiteral("Question type"), m_type));
    grid->addWidget(captioned(QStringLiteral("Difficulty"), m_difficulty));
    grid->addWidget(captioned(QStringLiteral("Number of questions"), m_count));
    grid->addWidget(captioned(QStringLiteral("Marks per question"), m_marks));
    formColumn->addWidget(controls);
    formColumn->addWidget(
        captioned(QStringLiteral("Extra instructions (optional)"), m_instructions));
    auto* generateRow = new QHBoxLayout;
    generateRow->addStretch(1);
    generateRow->addWidget(m_generate);
    formColumn->addLayout(generateRow);

    // The save button is part of this header and so appears and disappears with m_review.
    auto* review = new GlassSectionHeader(
        QStringLiteral("Review generated questions"),
        QStringLiteral("AI questions remain drafts until a teacher or administrator reviews and "
                       "approves them in the Question Bank."),
        m_save);
    review->setTrailingUnderBelow(breakpoint::compact);
    auto* reviewColumn = new QVBoxLayout(m_review);
    reviewColumn->setContentsMargins(0, 0, 0, 0);
    reviewColumn->setSpacing(12);
    reviewColumn->addWidget(review);
    // The cards have a layout of their own, so showQuestions() can clear them without removing the
    // header.
    reviewColumn->addLayout(m_cards);
    m_cards->setSpacing(12);

    body()->addWidget(paddedCard(form, 18));
    body()->addWidget(m_review);

    sendOnPress(m_generate, [this] { return generate(); });
    sendOnPress(m_save, [this] { return save(); });
    // These bring the buttons and the review section in line with the starting state; with no
    // questions yet the review stays hidden.
    showGenerating();
    showSaving();
    showQuestions();
    loadStructure();
}

void AIQuestionGeneratorPage::say(const QString& message) {
    SnackBar::show(this, message);
}

QCoro::Task<void> AIQuestionGeneratorPage::loadStructure() {
    struct Structure {
        QJsonArray subjects;
        QJsonArray classes;
    };
    Read<Structure> read = []() -> QCoro::Task<Structure> {
        // A QCoro task starts when it is called, so both requests are under way before the first
        // is awaited and the waits overlap.
        QCoro::Task<QJsonArray> readSubjects = school::SubjectsService().subjects();
        QCoro::Task<QJsonArray> readClasses = school::ClassesService().classes();
        Structure structure;
        structure.subjects = co_await std::move(readSubjects);
        structure.classes = co_await std::move(readClasses);
        co_return structure;
    };
    co_await loadLatest<Structure>(std::move(read), [this](Structure structure) {
        // The rows are kept besides filling the boxes, because generate() looks up the names for
        // the chosen ids in them.
        m_subjects = structure.subjects;
        m_classes = structure.classes;
        fillRows(m_subject, m_subjects);
        fillRows(m_class, m_classes);
    });
}

QCoro::Task<void> AIQuestionGeneratorPage::generate() {
    if (m_generating)
        co_return;
    // Both ids are taken before the wait. The user may pick another subject meanwhile, and the
    // questions must stay tied to the one they were made for.
    const QString subjectId = m_subject->currentData().toString();
    const QString classId = m_class->currentData().toString();
    // Boxes that have not been filled yet give empty ids and end here as well. A topic of spaces
    // alone counts as missing.
    if (subjectId.isEmpty() || classId.isEmpty() || m_topic->text().trimmed().isEmpty()) {
        say(QStringLiteral("Select a subject and class, then enter a topic."));
        co_return;
    }
    const double marks = marksOf(m_marks->text());
    if (marks <= 0) {
        say(QStringLiteral("Marks per question must be greater than zero."));
        co_return;
    }
    exams::QuestionRequest request;
    request.subjectId = subjectId;
    request.subjectName = nameOf(m_subjects, subjectId);
    request.classId = classId;
    request.className = nameOf(m_classes, classId);
    request.topic = m_topic->text();
    request.subtopic = m_subtopic->text();
    request.questionType = m_type->currentData().toString();
    request.difficulty = m_difficulty->currentData().toString();
    request.count = m_count->currentData().toInt();
    request.marksPerQuestion = marks;
    request.instructions = m_instructions->toPlainText();

    QPointer<AIQuestionGeneratorPage> self(this);
    // Set before the wait, so a second press finds the flag and returns.
    m_generating = true;
    showGenerating();
    QJsonArray questions;
    QString failure;
    try {
        questions = co_await exams::AIQuestionService().generate(request);
    } catch (const std::exception& error) {
        // The failure is kept as text instead of returning from the catch, so the flag and the
        // button are reset in one place for both outcomes.
        failure = FriendlyError::message(error);
    }
    if (!self)
        co_return;
    m_generating = false;
    showGenerating();
    // The list has not been touched at this point: after a failure the earlier questions are still
    // there to review and save.
    if (!failure.isEmpty()) {
        say(failure);
        co_return;
    }
    m_questions = questions;
    // Keys are handed out from a counter that is not reset here, so a new set shares none with the
    // set before it. If the counter stands at 10, five questions get 10 to 14 and it moves on to
    // 15.
    m_keys.clear();
    for (qsizetype i = 0; i < questions.size(); ++i)
        m_keys.append(m_nextKey++);
    // Stored with the questions because save() files them under these, whatever the boxes show by
    // then.
    m_generatedSubject = subjectId;
    m_generatedClass = classId;
    showQuestions();
}

QCoro::Task<void> AIQuestionGeneratorPage::save() {
    if (m_saving || m_questions.isEmpty() || m_generatedSubject.isEmpty() ||
        m_generatedClass.isEmpty())
        co_return;
    // What is sent is fixed here. During the wait a finished generation may replace both the
    // questions and the keys.
    const QJsonArray questions = m_questions;
    const QList<quint64> keys = m_keys;
    const QString subjectId = m_generatedSubject;
    const QString classId = m_generatedClass;
    QPointer<AIQuestionGeneratorPage> self(this);
    m_saving = true;
    showSaving();
    QString failure;
    try {
        co_await exams::AIQuestionService().saveDrafts(subjectId, classId, questions);
    } catch (const std::exception& error) {
        failure = FriendlyError::message(error);
    }
    if (!self)
        co_return;
    m_saving = false;
    showSaving();
    // Nothing is removed after a failure, so the same questions can be saved again.
    if (!failure.isEmpty()) {
        say(failure);
        co_return;
    }
    // Only what was saved leaves the list: questions of a generation that ended meanwhile stay.
    QJsonArray remaining;
    QList<quint64> remainingKeys;
    // If keys 0 to 9 were saved and a generation has since put in 10 to 14, no key matches and all
    // five stay. Without a new generation every key matches and the list ends up empty.
    for (qsizetype i = 0; i < m_questions.size(); ++i) {
        if (keys.contains(m_keys.at(i)))
            continue;
        remaining.append(m_questions.at(i));
        remainingKeys.append(m_keys.at(i));
    }
    // Both lists are replaced together, since the loop above reads them by the same index.
    m_questions = remaining;
    m_keys = remainingKeys;
    showQuestions();
    // Counts the copy that was sent, as the present list may be empty or hold newer questions.
    say(QStringLiteral("Saved %1 AI questions to the Question Bank as drafts.")
            .arg(questions.size()));
}

// Array elements are values, so the question is copied out, changed and put back. The cards are
// not rebuilt, which leaves the one being edited in place, and the key stays the same.
void AIQuestionGeneratorPage::updateQuestion(int position, const QString& field,
                                             const QJsonValue& value) {
    // A position the list no longer has is ignored, such as 7 when five questions are left.
    if (position < 0 || position >= m_questions.size())
        return;
    QJsonObject question = m_questions.at(position).toObject();
    question.insert(field, value);
    m_questions.replace(position, question);
}

// Cards know their question by position, so whenever the list is replaced they all have to be
// rebuilt; a card left over would write to the wrong question.
void AIQuestionGeneratorPage::showQuestions() {
    parts::clearLater(m_cards);
    m_review->setVisible(!m_questions.isEmpty());
    QPointer<AIQuestionGeneratorPage> self(this);
    for (qsizetype i = 0; i < m_questions.size(); ++i) {
        const int position = int(i);
        m_cards->addWidget(
            generatedQuestionCard(position, m_questions.at(i).toObject(),
                                  [self, position](const QString& field, const QJsonValue& value) {
                                      if (self)
                                          self->updateQuestion(position, field, value);
                                  }));
    }
}

// Derives text, icon and enabled state from m_generating alone, so call it after each change of
// that flag.
void AIQuestionGeneratorPage::showGenerating() {
    m_generate->setEnabled(!m_generating);
    m_generate->setText(m_generating ? QStringLiteral("Generating…") : kGenerate);
    m_generate->setIcon(
        theme::icon(m_generating ? QStringLiteral("hourglass_top") : QStringLiteral("auto_awesome"),
                    theme::toneColour(theme::Tone::OnAccent)));
}

// The counterpart for m_saving. It leaves the generate button alone, so new questions can be
// requested while a save is running.
void AIQuestionGeneratorPage::showSaving() {
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? QStringLiteral("Saving…") : kSave);
}

} // namespace velmora::app
