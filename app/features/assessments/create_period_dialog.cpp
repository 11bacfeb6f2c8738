/*
 * Collects a teaching assignment, a term and a scheme, and hands their ids to the save callback.
 * Each item carries its id as item data, which choice() reads back when saving. Picking an
 * assignment starts readTerms, which refills the term box from the service, and tickets from
 * m_termReads let only the newest read touch the dialog. The save action first checks that all
 * three boxes have a choice and only then builds the coroutine that awaits the callback.
 */
#include "app/features/assessments/create_period_dialog.h"

#include "app/core/assessment/assessment_service.h"
#include "app/core/assessment/assessments_rules.h"
#include "app/core/common/friendly_error.h"
#include "app/features/assessments/assessments_fields.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using assessment::assessments_rules::nameOf;
using assessments_fields::chosenValue;

CreatePeriodDialog::CreatePeriodDialog(QWidget* parent, const QJsonArray& assignments,
                                       const QJsonArray& schemes, const QJsonArray& terms,
                                       const std::optional<QString>& scheme, Save save)
    : DialogBase(parent, QStringLiteral("Create assessment period"))
    , m_assignments(assignments)
    , m_assignment(assessments_fields::dropDown())
    , m_term(assessments_fields::dropDown())
    , m_scheme(assessments_fields::dropDown()) {
    setPanelMaxWidth(560);
    // One item is added per array element, in the same order and with none skipped, because
    // readTerms uses the item's index to look up m_assignments. Filtering or sorting only the box
    // would load the terms of the wrong year.
    for (const QJsonValue& value : assignments) {
        const QJsonObject row = value.toObject();
        const QStringList names{nameOf(row.value(QStringLiteral("classes"))),
                                nameOf(row.value(QStringLiteral("subjects"))),
                                nameOf(row.value(QStringLiteral("school_users")))};
        m_assignment->addItem(names.join(QStringLiteral(" · ")),
                              row.value(QStringLiteral("id")).toString());
    }
    assessments_fields::fillRows(m_term, terms);
    for (const QJsonValue& value : schemes) {
        const QJsonObject row = value.toObject();
        m_scheme->addItem(row.value(QStringLiteral("name")).toString() + QStringLiteral(" · ") +
                              row.value(QStringLiteral("phase")).toString(),
                          row.value(QStringLiteral("id")).toString());
    }
    // findData gives -1 for an id that is not in the list, so an unknown scheme leaves the box
    // without a choice, just as no scheme does. Setting -1 explicitly matters because QComboBox
    // can select its first item by itself when items are added.
    m_scheme->setCurrentIndex(scheme ? m_scheme->findData(*scheme) : -1);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Teaching assignment"), m_assignment));
    layout->addWidget(captioned(QStringLiteral("Term"), m_term));
    layout->addWidget(captioned(QStringLiteral("Assessment scheme"), m_scheme));
    QLabel* note = theme::label(
        QStringLiteral("NaCCA alignment: assessments should be tied to curriculum standards and "
                       "indicators. Velmora keeps the 30% Internal Assessment Score + 70% "
                       "End-of-Term Examination structure."),
        theme::TextRole::BodySmall);
    theme::setSurface(note, theme::Surface::AccentBox);
    note->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(note);
    setContent(form);

    // activated is sent only when the user picks an item, not when code changes the index, so
    // filling the boxes above starts no read. The terms shown at first are those passed to the
    // constructor.
    connect(m_assignment, &QComboBox::activated, this, [this](int index) { readTerms(index); });
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaveAction(QStringLiteral("Create period"), [this, save]() -> PageAction {
        // The boxes are checked in the order they appear, and the first one without a choice is
        // passed along with the message. The empty action returned then means there is nothing to
        // run.
        for (QComboBox* field : {m_assignment, m_term, m_scheme}) {
            if (!chosenValue(field)) {
                refuseInSnackBar(
                    QStringLiteral("Select a teaching assignment, term and assessment scheme."),
                    field);
                return {};
            }
        }
        // The choice is copied when the action is built, so later changes in the boxes do not
        // affect a save under way. The coroutine reaches its captures through the closure, which
        // must stay alive while save runs.
        return [save, chosen = choice()]() -> QCoro::Task<void> { co_await save(chosen); };
    });
}

// A box without a choice gives an empty id. The save action does not meet that case, since it has
// checked all three boxes before calling this.
PeriodChoice CreatePeriodDialog::choice() const {
    return {chosenValue(m_assignment).value_or(QString()), chosenValue(m_term).value_or(QString()),
            chosenValue(m_scheme).value_or(QString())};
}

// The terms of the chosen assignment's year replace the list only once they are read; a failed
// read keeps the list as it was and says why.
QCoro::Task<void> CreatePeriodDialog::readTerms(int assignmentIndex) {
    // The ticket is taken before the first co_await, so tickets follow the order in which
    // assignments were picked, whatever order the answers arrive in.
    const LatestRequest::Ticket ticket = m_termReads.next();
    const QString year = m_assignments.at(assignmentIndex)
                             .toObject()
                             .value(QStringLiteral("academic_year_id"))
                             .toString();
    try {
        QJsonArray terms;
        // An assignment without a year id skips the service. The empty array then clears the term
        // box, so no term of the previous assignment can remain chosen.
        if (!year.isEmpty()) {
            assessment::AssessmentService service;
            terms = co_await service.terms(year);
        }
        // If A is picked and then B, and B's terms arrive first, A's late answer stops here
        // instead of replacing them.
        if (!ticket.isLatest())
            co_return;
        assessments_fields::fillRows(m_term, terms);
        // The first term is preselected after each successful read, and -1 leaves the box without
        // a choice when there are none, which the save action then refuses.
        m_term->setCurrentIndex(terms.isEmpty() ? -1 : 0);
    } catch (const std::exception& error) {
        // The error of an overtaken read is dropped, because it concerns an assignment that is no
        // longer the latest pick.
        if (ticket.isLatest())
            SnackBar::show(this, FriendlyError::message(error));
    }
}

} // namespace velmora::app
