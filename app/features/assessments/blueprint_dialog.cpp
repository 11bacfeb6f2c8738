/*
 * Edits one period's assessment blueprint and stores it. The constructor fills the fields from the
 * stored blueprint, if there is one, and copies its coverage rows into m_rows, the working list
 * that showRows() draws. Adding, editing and removing a row change only m_rows and redraw the
 * cards; nothing is stored until save() sends fields and rows together. While that runs, m_saving
 * blocks further changes. Success accepts the dialog, which its opener learns from run(), and a
 * failure leaves it open with the entries kept.
 */
#include "app/features/assessments/blueprint_dialog.h"

#include "app/core/assessment/assessment_service.h"
#include "app/core/common/friendly_error.h"
#include "app/features/assessments/assessments_fields.h"
#include "app/features/assessments/coverage_dialog.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace rules = assessment::assessments_rules;

namespace {

const QString invalidBlueprint = QStringLiteral(
    "Enter valid duration and total marks, and add at least one curriculum coverage row.");

// Returns the same label, so that it can be styled and added to a layout in one expression.
QLabel* boxed(QLabel* label, theme::Surface surface) {
    theme::setSurface(label, surface);
    label->setContentsMargins(12, 10, 12, 10);
    return label;
}

} // namespace

BlueprintDialog::BlueprintDialog(QWidget* parent, const QJsonObject& period,
                                 const QJsonObject& framework, const QJsonArray& competences,
                                 const std::optional<QJsonObject>& blueprint)
    : DialogBase(parent, QStringLiteral("NaCCA assessment blueprint"))
    , m_periodId(period.value(QStringLiteral("id")).toString())
    , m_frameworkId(framework.value(QStringLiteral("id")).toString())
    , m_competences(competences) {
    setPanelMaxWidth(720);
    // Turns the optional stored blueprint into a full set of starting values, so new and existing
    // blueprints take the same path from here on.
    const rules::BlueprintStart start = rules::blueprintStart(blueprint);
    m_rows = start.rows;
    // Both boxes keep a stored value that is not among the known choices, so opening and saving an
    // older blueprint does not change its purpose or mode.
    m_purpose = assessments_fields::choiceBox(rules::purposes(), start.purpose);
    m_mode = assessments_fields::choiceBox(rules::modes(), start.mode);
    m_duration = textField(QStringLiteral("Duration (min)"), start.duration);
    m_total = textField(QStringLiteral("Total marks"), start.totalMarks);
    m_version =
        textField(QStringLiteral("Curriculum version / reference"), start.curriculumVersion);
    m_notes =
        notesField(QStringLiteral("Teacher notes / evidence of coverage"), 3, start.teacherNotes);
    // The hints only suggest a suitable on-screen keyboard. They do not refuse other text, which
    // is why save() parses both fields itself.
    m_duration->setInputMethodHints(Qt::ImhDigitsOnly);
    m_total->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(12);

    auto* context = new QWidget;
    theme::setSurface(context, theme::Surface::AccentBox);
    auto* contextLayout = new QVBoxLayout(context);
    contextLayout->setContentsMargins(14, 12, 14, 12);
    contextLayout->setSpacing(4);
    contextLayout->addWidget(
        theme::label(framework.value(QStringLiteral("name")).toString() + QStringLiteral(" · ") +
                         framework.value(QStringLiteral("phase_name")).toString(),
                     theme::TextRole::BodyStrong));
    contextLayout->addWidget(theme::label(
        rules::nameOf(period.value(QStringLiteral("classes"))) + QStringLiteral(" · ") +
            rules::nameOf(period.value(QStringLiteral("subjects"))),
        theme::TextRole::Body));
    contextLayout->addWidget(theme::label(
        QStringLiteral("Blueprints record alignment evidence. The official NaCCA curriculum "
                       "remains the source of the actual standards and indicators."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(context);

    // Side by side where the form has the width for both, one above the other on a narrow window.
    const auto pair = [](QWidget* first, QWidget* second) {
        return new AdaptiveRow({first, second}, breakpoint::row(540), AdaptiveRow::Growth::Equal,
                               Qt::Alignment());
    };
    layout->addWidget(pair(captioned(QStringLiteral("Assessment purpose"), m_purpose),
                           captioned(QStringLiteral("Assessment mode"), m_mode)));
    // The captions are read back from the fields' accessible names, so the visible text and the
    // one for screen readers cannot drift apart.
    layout->addWidget(pair(captioned(m_duration->accessibleName(), m_duration),
                           captioned(m_total->accessibleName(), m_total)));
    layout->addWidget(captioned(m_version->accessibleName(), m_version));

    auto* coverageHeader = new QHBoxLayout;
    coverageHeader->addWidget(
        theme::label(QStringLiteral("Curriculum coverage"), theme::TextRole::Heading), 1);
    m_add = theme::button(QStringLiteral("Add coverage"), theme::ButtonStyle::Outlined);
    coverageHeader->addWidget(m_add);
    layout->addLayout(coverageHeader);
    // A layout of its own inside the form, so that showRows() can empty and refill it without
    // touching the fields around it.
    m_rowList = new QVBoxLayout;
    m_rowList->setSpacing(8);
    layout->addLayout(m_rowList);
    layout->addWidget(captioned(m_notes->accessibleName(), m_notes));
    layout->addWidget(theme::label(
        QStringLiteral("The NPLAF emphasises alignment between assessment tasks and curriculum "
                       "standards, as well as tracking knowledge, skills and core competences."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    // Needs m_rowList but none of the action buttons, of which Cancel and Save are created only
    // further down. It comes before scrolling(), which takes the form's height once and should
    // find the rows already in it.
    showRows();
    setContent(assessments_fields::scrolling(form, 560));

    sendOnPress(m_add, [this] { return editRow(std::nullopt); });
    m_cancel = addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addButton(QStringLiteral("Save blueprint"));
    sendOnPress(m_save, [this] { return save(); });
}

// Rebuilds all cards instead of changing one, because each card holds its number and position from
// the moment it was built. Call it after every change to m_rows.
void BlueprintDialog::showRows() {
    parts::clearLater(m_rowList);
    if (m_rows.isEmpty()) {
        m_rowList->addWidget(boxed(
            theme::label(QStringLiteral("No coverage rows yet. Add the strand, sub-strand, content "
                                        "standard and indicator references that the assessment "
                                        "will measure."),
                         theme::TextRole::BodySmall, theme::Tone::Secondary),
            theme::Surface::PaleBox));
        return;
    }
    for (qsizetype position = 0; position < m_rows.size(); ++position)
        m_rowList->addWidget(rowCard(position, m_rows.at(position).toObject()));
}

QWidget* BlueprintDialog::rowCard(qsizetype position, const QJsonObject& row) {
    auto* card = new QWidget;
    theme::setSurface(card, theme::Surface::Tile);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    // Positions count from 0 and the number shown from 1, so the first row reads 1.
    QLabel* number = theme::label(QString::number(position + 1), theme::TextRole::CaptionStrong,
                                  theme::Tone::Accent, false);
    number->setAlignment(Qt::AlignCenter);
    number->setFixedSize(26, 26);
    theme::setSurface(number, theme::Surface::Avatar);
    top->addWidget(number, 0, Qt::AlignTop);
    top->addWidget(theme::label(rules::coverageHeading(row), theme::TextRole::BodyStrong), 1);
    QToolButton* edit =
        parts::iconButton(QStringLiteral("edit"), QStringLiteral("Edit"), theme::Tone::Accent);
    QToolButton* remove = parts::iconButton(QStringLiteral("delete_outline"),
                                            QStringLiteral("Remove"), theme::Tone::Error);
    // A card built while a save is running starts disabled, in line with what setSaving() does to
    // the cards already there.
    edit->setEnabled(!m_saving);
    remove->setEnabled(!m_saving);
    top->addWidget(edit, 0, Qt::AlignTop);
    top->addWidget(remove, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(
        theme::label(rules::coverageLine(row), theme::TextRole::BodySmall, theme::Tone::Secondary));
    const QStringList codes = rules::competenceCodes(row);
    // Without codes no empty holder is added, which would otherwise leave a gap in the card.
    if (!codes.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& code : codes)
            flow->addWidget(parts::tag(code));
        layout->addWidget(chips);
    }

    sendOnPress(edit, [this, position] { return editRow(position); });
    // The captured position stays right only because showRows() replaces the cards. With rows A, B
    // and C, removing position 1 moves C from 2 to 1; C's old card would still point at 2, past
    // the end.
    connect(remove, &QToolButton::clicked, this, [this, position] {
        m_rows.removeAt(position);
        showRows();
    });
    return card;
}

// A row comes back only when the coverage dialog saved it; it is appended, or replaces the row at
// its position.
QCoro::Task<void> BlueprintDialog::editRow(std::optional<qsizetype> position) {
    // Both this dialog and the coverage dialog may be gone when run() returns, so each is held by
    // a QPointer and tested before use.
    QPointer<BlueprintDialog> self(this);
    std::optional<QJsonObject> existing;
    if (position)
        existing = m_rows.at(*position).toObject();
    QPointer<CoverageDialog> dialog = new CoverageDialog(this, m_competences, existing);
    const int answer = co_await dialog->run();
    // A row that comes back during a save is dropped: save() has already taken its copy of the
    // rows, so the list would show something that is not being stored.
    if (!self || !dialog || answer != QDialog::Accepted || m_saving)
        co_return;
    // The row is read from the coverage dialog after it has closed, so that object must still
    // exist here.
    const QJsonObject row = dialog->row();
    // The position is checked against the present list, because it was taken before the wait.
    // Without a position, or with one past the end, the row is appended.
    if (position && *position < m_rows.size())
        m_rows.replace(*position, row);
    else
        m_rows.append(row);
    showRows();
}

// Checks the input, copies everything into locals, stores it and then either accepts the dialog or
// shows the failure.
QCoro::Task<void> BlueprintDialog::save() {
    if (m_saving)
        co_return;
    const std::optional<int> duration = rules::typedWholeNumber(m_duration->text());
    const std::optional<double> total = rules::typedNumber(m_total->text());
    // The tests for a missing number come first, since reading an empty optional is undefined.
    // Zero and negative values are refused. The duration must be whole, while the total may have a
    // fraction, such as 37.5.
    if (!duration || *duration <= 0 || !total || *total <= 0 || m_rows.isEmpty()) {
        SnackBar::show(this, invalidBlueprint);
        co_return;
    }
    assessment::BlueprintDetails details;
    details.frameworkId = m_frameworkId;
    // The item's stored value is sent, not the text shown in the box.
    details.purpose = m_purpose->currentData().toString();
    details.mode = m_mode->currentData().toString();
    details.durationMinutes = *duration;
    details.totalMarks = *total;
    details.curriculumVersion = m_version->text();
    details.teacherNotes = m_notes->toPlainText();
    // From here to the end of the request only these copies are used, so storing can finish even
    // if the dialog is destroyed meanwhile.
    const QString periodId = m_periodId;
    const QJsonArray rows = m_rows;

    QPointer<BlueprintDialog> self(this);
    // Set before the co_await, so a second press on Save returns at the first check.
    setSaving(true);
    // Carries an error out of the catch block, so that the controls are enabled again before it is
    // shown. Empty means that the blueprint was stored.
    QString failure;
    try {
        assessment::AssessmentService service;
        co_await service.saveBlueprint(periodId, details, rows);
    } catch (const std::exception& error) {
        failure = FriendlyError::message(error);
    }
    // Without the dialog there is nothing to enable or close, and a failure is not reported.
    if (!self)
        co_return;
    setSaving(false);
    if (failure.isEmpty()) {
        // Ends the run() awaited in AssessmentsPage::openBlueprint(), which then shows the
        // confirmation on the page.
        accept();
        co_return;
    }
    SnackBar::show(this, failure);
}

// While the blueprint is being stored nothing in the dialog changes.
void BlueprintDialog::setSaving(bool saving) {
    // Set first, as editRow() and rowCard() read it as well as save().
    m_saving = saving;
    m_save->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save blueprint"));
    for (QWidget* control : std::initializer_list<QWidget*>{m_save, m_cancel, m_add})
        control->setEnabled(!saving);
    // The rows stay where they are: built again, they would be drawn only an event later.
    for (int index = 0; index < m_rowList->count(); ++index) {
        // With no rows the list holds only the hint label, which has no tool buttons, so the inner
        // loop finds nothing to change.
        if (QWidget* row = m_rowList->itemAt(index)->widget()) {
            // Finds the Edit and Remove buttons of the card by their type, so a tool button added
            // to a card later is covered too.
            for (QToolButton* rowAction : row->findChildren<QToolButton*>())
                rowAction->setEnabled(!saving);
        }
    }
}

} // namespace velmora::app
