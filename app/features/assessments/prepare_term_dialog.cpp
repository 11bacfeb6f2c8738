/*
 * Offers a term and a scheme and passes both to the review callback. The default scheme is an
 * ordinary item with a marker as its data, and schemeId() turns that marker into no value before
 * it leaves the dialog. Both choices are read when the action is built, so the coroutine works on
 * copies.
 */
#include "app/features/assessments/prepare_term_dialog.h"

#include "app/features/assessments/assessments_fields.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The item that stands for the school's default scheme; its value never leaves the dialog.
const QString defaultScheme = QStringLiteral("velmora-default");

} // namespace

PrepareTermDialog::PrepareTermDialog(QWidget* parent, const QJsonArray& terms,
                                     const QJsonArray& schemes, Review review)
    : DialogBase(parent, QStringLiteral("Prepare term assessments"))
    , m_term(assessments_fields::dropDown())
    , m_scheme(assessments_fields::dropDown()) {
    setPanelMaxWidth(560);
    assessments_fields::fillRows(m_term, terms);
    m_scheme->addItem(QStringLiteral("Default: SBA /30 + Exams /70"), defaultScheme);
    for (const QJsonValue& value : schemes) {
        const QJsonObject scheme = value.toObject();
        // Only schemes whose active value is the boolean true are listed. A missing or non-boolean
        // value counts as false and leaves the scheme out.
        if (scheme.value(QStringLiteral("active")).toBool())
            m_scheme->addItem(scheme.value(QStringLiteral("name")).toString(),
                              scheme.value(QStringLiteral("id")).toString());
    }

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(theme::label(
        QStringLiteral("Create missing assessment periods for active Basic 2–9 class subjects. "
                       "Existing periods and marks are kept.")));
    layout->addWidget(captioned(QStringLiteral("Term"), m_term));
    layout->addWidget(captioned(QStringLiteral("Assessment scheme"), m_scheme));
    setContent(form);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaveAction(QStringLiteral("Review"), [this, review]() -> PageAction {
        // The init captures call termId() and schemeId() at this moment, not when the coroutine
        // later runs.
        return [review, term = termId(), scheme = schemeId()]() -> QCoro::Task<void> {
            co_await review(term, scheme);
        };
    });
}

// Gives an empty string when the box has no current item, for instance because terms was empty.
QString PrepareTermDialog::termId() const {
    return m_term->currentData().toString();
}

std::optional<QString> PrepareTermDialog::schemeId() const {
    const QString value = m_scheme->currentData().toString();
    // The marker and a box without a choice both end as no value, so a caller cannot tell them
    // apart. Any other item gives its scheme id.
    if (value == defaultScheme || value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace velmora::app
