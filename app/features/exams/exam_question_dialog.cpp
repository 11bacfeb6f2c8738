/*
 * Builds the form for one hand-written examination question and turns its fields into a
 * ManualQuestionInput. The constructor fills the combo boxes from the given sections and from
 * exam_rules, stacks the captioned fields in a scroll area and hands the save callable to
 * addSaving. Choosing another type only shows or hides the option box, while input() reads the
 * fields as they stand. This code checks and converts nothing itself: the marks, for instance,
 * leave as typed text.
 */
#include "app/features/exams/exam_question_dialog.h"

#include "app/core/common/row_values.h"
#include "app/features/exams/exam_form_fields.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

using namespace exam_form;

namespace {

// Set as both the minimum and the maximum height of the scroll area, so the dialog keeps its size
// when the options appear or vanish.
constexpr int kMaxFormHeight = 460;

QString sectionLabel(const QJsonObject& section) {
    return textOf(section.value(QStringLiteral("sequence_no"))) + QStringLiteral(". ") +
           textOf(section.value(QStringLiteral("title")));
}

} // namespace

ExamQuestionDialog::ExamQuestionDialog(QWidget* parent, const QJsonArray& sections, Save save)
    : DialogBase(parent, QStringLiteral("Add examination question"))
    , m_section(dropDown())
    , m_text(textArea(QString(), 3, 7))
    , m_type(dropDown())
    , m_marks(lineField(QStringLiteral("1")))
    , m_level(dropDown())
    , m_options{lineField(QString()), lineField(QString()), lineField(QString()),
                lineField(QString())}
    , m_optionBox(new QWidget)
    , m_answer(lineField(QString()))
    , m_guidance(textArea(QString(), 2, 5)) {
    for (const QJsonValue& section : sections) {
        const QJsonObject row = section.toObject();
        // The id travels as the item's data, so input() hands on the id while the user sees the
        // label. Without sections the data is invalid and sectionId becomes an empty string.
        m_section->addItem(sectionLabel(row), textOf(row.value(QStringLiteral("id"))));
    }
    for (const exams::exam_rules::Choice& type : exams::exam_rules::questionTypes())
        m_type->addItem(type.label, type.value);
    // The value must be one that questionTypes() offers: findData() gives -1 for an unknown one,
    // which would leave no type chosen.
    m_type->setCurrentIndex(m_type->findData(QStringLiteral("short_answer")));
    m_level->addItems(exams::exam_rules::cognitiveLevels());
    m_level->setCurrentText(QStringLiteral("Apply"));
    // The hint only steers on-screen keyboards; letters can still be typed.
    m_marks->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    auto* optionLayout = new QVBoxLayout(m_optionBox);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    optionLayout->setSpacing(12);
    // Index 0 is captioned "Option A" and index 3 "Option D"; input() copies by the same index, so
    // the letters and the stored order agree.
    for (int i = 0; i < int(m_options.size()); ++i)
        optionLayout->addWidget(
            captioned(QStringLiteral("Option ") + QChar(u'A' + i), m_options[size_t(i)]));

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Section"), m_section));
    layout->addWidget(captioned(QStringLiteral("Question text"), m_text));
    layout->addWidget(captioned(QStringLiteral("Question type"), m_type));
    layout->addWidget(captioned(QStringLiteral("Marks"), m_marks));
    layout->addWidget(captioned(QStringLiteral("Cognitive demand"), m_level));
    layout->addWidget(m_optionBox);
    layout->addWidget(captioned(QStringLiteral("Correct answer / marking key"), m_answer));
    layout->addWidget(captioned(QStringLiteral("Marking guidance"), m_guidance));
    layout->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(kMaxFormHeight);
    scroll->setMaximumHeight(kMaxFormHeight);
    setContent(scroll);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaving(this, QStringLiteral("Add question"), std::move(save));

    // The option texts stay in their fields while another type is chosen.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { showOptionsForType(); });
    // The default type was set before the signal was connected, so the first showing or hiding has
    // to be done by hand.
    showOptionsForType();
}

void ExamQuestionDialog::showOptionsForType() {
    m_optionBox->setVisible(m_type->currentData().toString() == QLatin1String("multiple_choice"));
}

exams::exam_rules::ManualQuestionInput ExamQuestionDialog::input() const {
    exams::exam_rules::ManualQuestionInput input;
    input.sectionId = m_section->currentData().toString();
    input.questionText = m_text->toPlainText();
    input.questionType = m_type->currentData().toString();
    input.marks = m_marks->text();
    input.cognitiveLevel = m_level->currentText();
    // Copied for every type, so options typed before a switch away from multiple choice are still
    // in the result.
    for (size_t i = 0; i < m_options.size(); ++i)
        input.options[i] = m_options[i]->text();
    input.correctAnswer = m_answer->text();
    input.guidance = m_guidance->toPlainText();
    return input;
}

QCoro::Task<bool> ExamQuestionDialog::ask(QWidget* parent, QJsonArray sections, Save save) {
    co_return co_await saved<ExamQuestionDialog>(parent, sections, std::move(save));
}

} // namespace velmora::app
