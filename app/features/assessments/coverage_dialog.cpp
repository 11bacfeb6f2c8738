/*
 * Builds the form for one coverage row and turns what was entered back into a JSON object. The
 * constructor fills the fields from an existing row, or with starting values for a new one. The
 * chosen competence codes live in m_selected, which the chips change as they are toggled, while
 * everything else stays in its widget. The save button tests only the marks before it accepts.
 * row() reads the widgets and m_selected afresh at each call, so a caller must use it while the
 * dialog still exists.
 */
#include "app/features/assessments/coverage_dialog.h"

#include "app/core/assessment/assessments_rules.h"
#include "app/features/assessments/assessments_fields.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Gives the text under key, or an empty string when there is no row, the key is missing or the
// value is not a string. A stored number therefore comes back as empty text, which is why the
// marks go through marksText instead.
QString stored(const std::optional<QJsonObject>& row, const char* key) {
    const QJsonValue value = row ? row->value(QString::fromLatin1(key)) : QJsonValue();
    return value.isString() ? value.toString() : QString();
}

// A new row starts at "1", which is already above zero. For an existing row a JSON number is
// formatted by countText, a string is shown as stored, and a missing or null value gives an empty
// field.
QString marksText(const std::optional<QJsonObject>& row) {
    if (!row)
        return QStringLiteral("1");
    const QJsonValue marks = row->value(QStringLiteral("marks"));
    return marks.isDouble() ? assessment::assessments_rules::countText(marks) : marks.toString();
}

// The icon does not follow the checked state by itself, so this has to run after each change of
// that state, including the first one while the chips are built.
void showSelected(QPushButton* chip) {
    chip->setIcon(theme::icon(
        chip->isChecked() ? QStringLiteral("check_circle")
                          : QStringLiteral("radio_button_unchecked"),
        theme::toneColour(chip->isChecked() ? theme::Tone::Accent : theme::Tone::Secondary)));
}

} // namespace

// The starting values "Apply" and "Short answer" are only for a new row. An existing row without a
// stored level or type passes empty text to choiceBox, not these values. m_selected must be filled
// here because competenceChips reads it in the body.
CoverageDialog::CoverageDialog(QWidget* parent, const QJsonArray& competences,
                               const std::optional<QJsonObject>& existing)
    : DialogBase(parent, existing ? QStringLiteral("Edit curriculum coverage")
                                  : QStringLiteral("Add curriculum coverage"))
    , m_strand(textField(QStringLiteral("Strand"), stored(existing, "strand")))
    , m_subStrand(textField(QStringLiteral("Sub-strand"), stored(existing, "sub_strand")))
    , m_standard(textField(QStringLiteral("Content standard code"),
                           stored(existing, "content_standard_code")))
    , m_indicator(textField(QStringLiteral("Indicator code"), stored(existing, "indicator_code")))
    , m_marks(textField(QStringLiteral("Marks"), marksText(existing)))
    , m_cognitive(assessments_fields::choiceBox(assessment::assessments_rules::cognitiveDemands(),
                                                existing ? stored(existing, "cognitive_level")
                                                         : QStringLiteral("Apply")))
    , m_itemType(assessments_fields::choiceBox(assessment::assessments_rules::itemTypes(),
                                               existing ? stored(existing, "item_type")
                                                        : QStringLiteral("Short answer")))
    , m_selected(existing ? assessment::assessments_rules::competenceCodes(*existing)
                          : QStringList()) {
    setPanelMaxWidth(640);
    // This is only a hint to input methods such as on-screen keyboards. Other text can still
    // arrive by keyboard or paste, so the save handler parses the field again.
    m_marks->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(12);
    // The caption is read back from each field's accessible name, so the label and the name given
    // to screen readers cannot drift apart. The order of this list is the order on screen.
    for (QLineEdit* field : {m_strand, m_subStrand, m_standard, m_indicator, m_marks})
        layout->addWidget(captioned(field->accessibleName(), field));
    layout->addWidget(captioned(QStringLiteral("Cognitive demand"), m_cognitive));
    layout->addWidget(captioned(QStringLiteral("Item type"), m_itemType));
    layout->addWidget(theme::label(QStringLiteral("Core competences"), theme::TextRole::Subtitle));
    layout->addWidget(competenceChips(competences));
    layout->addWidget(theme::label(QStringLiteral("Use the exact references from the approved "
                                                  "NaCCA curriculum document for this subject "
                                                  "and class."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    setContent(assessments_fields::scrolling(form, 520));

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPushButton* save = addButton(QStringLiteral("Save coverage"));
    // The handler decides itself whether the dialog closes. When the marks are refused nothing is
    // reset, so the user can correct them and press the button again.
    connect(save, &QPushButton::clicked, this, [this] {
        const std::optional<double> marks =
            assessment::assessments_rules::typedNumber(m_marks->text());
        // The optional is tested before it is read, so text that is not a number takes the same
        // path as zero. A parsed 0 or -2 is refused, while 0.5 is accepted.
        if (marks && *marks > 0)
            accept();
        else
            SnackBar::show(this, QStringLiteral("Enter marks greater than zero."));
    });
    m_strand->setFocus();
}

// Makes one checkable chip per competence and ticks those whose code is in m_selected. A selected
// code with no matching competence gets no chip, so nothing here can remove it and row() returns
// it again.
QWidget* CoverageDialog::competenceChips(const QJsonArray& competences) {
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QJsonValue& value : competences) {
        const QJsonObject competence = value.toObject();
        const QString code = competence.value(QStringLiteral("code")).toString();
        QPushButton* chip = theme::button(code + QStringLiteral(" · ") +
                                              competence.value(QStringLiteral("name")).toString(),
                                          theme::ButtonStyle::Outlined);
        chip->setCheckable(true);
        // The state is set before the signal is connected. Otherwise ticking the chips would run
        // the handler and reorder m_selected: with chips A, B and a stored order of B, A, it would
        // end as A, B.
        chip->setChecked(m_selected.contains(code));
        showSelected(chip);
        connect(chip, &QPushButton::toggled, this, [this, chip, code](bool on) {
            // Removing the code before appending it keeps it from appearing twice. It also moves a
            // code ticked again to the end: from A, B, unticking A leaves B, and ticking it again
            // gives B, A.
            m_selected.removeAll(code);
            if (on)
                m_selected.append(code);
            showSelected(chip);
        });
        flow->addWidget(chip);
    }
    return chips;
}

// Text is trimmed here and not while typing. The two combo boxes give the data of their current
// item rather than its visible label, or an empty string when no item is current.
QJsonObject CoverageDialog::row() const {
    return {
        {QStringLiteral("strand"), m_strand->text().trimmed()},
        {QStringLiteral("sub_strand"), m_subStrand->text().trimmed()},
        {QStringLiteral("content_standard_code"), m_standard->text().trimmed()},
        {QStringLiteral("indicator_code"), m_indicator->text().trimmed()},
        {QStringLiteral("cognitive_level"), m_cognitive->currentData().toString()},
        {QStringLiteral("item_type"), m_itemType->currentData().toString()},
        {QStringLiteral("marks"),
         assessment::assessments_rules::typedNumber(m_marks->text()).value_or(0)},
        {QStringLiteral("core_competences"), QJsonArray::fromStringList(m_selected)},
        {QStringLiteral("notes"), QString()},
    };
}

} // namespace velmora::app
