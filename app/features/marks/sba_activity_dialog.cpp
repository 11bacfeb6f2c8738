/*
 * Collects title, type and maximum mark of a new activity and passes them to the caller's save
 * function. Pressing "Add" runs checked(), which either shows the field errors or returns the
 * values that the save action then carries.
 */
#include "app/features/marks/sba_activity_dialog.h"

#include "app/core/assessment/sba_rules.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Starts hidden; checked() alone decides when it shows.
QLabel* fieldError(const QString& text) {
    QLabel* error = theme::label(text, theme::TextRole::Caption, theme::Tone::Error);
    error->hide();
    return error;
}

} // namespace

SbaActivityDialog::SbaActivityDialog(QWidget* parent, Save save)
    : DialogBase(parent, QStringLiteral("Add SBA activity"))
    , m_title(new QLineEdit)
    , m_kind(new QComboBox)
    , m_maximum(new QLineEdit)
    , m_titleError(fieldError(QStringLiteral("Enter a title.")))
    , m_maximumError(fieldError(QStringLiteral("Enter a positive maximum with up to two "
                                               "decimals."))) {
    setPanelMaxWidth(460);
    m_title->setMaxLength(120);
    // The second argument is the value that goes into NewSbaActivity::kind, so "Class test" is
    // stored as "test".
    m_kind->addItem(QStringLiteral("Assignment"), QStringLiteral("assignment"));
    m_kind->addItem(QStringLiteral("Classwork"), QStringLiteral("classwork"));
    m_kind->addItem(QStringLiteral("Class test"), QStringLiteral("test"));
    m_maximum->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(captioned(QStringLiteral("Title"), m_title));
    layout->addWidget(m_titleError);
    layout->addWidget(captioned(QStringLiteral("Type"), m_kind));
    layout->addWidget(captioned(QStringLiteral("Maximum mark"), m_maximum));
    layout->addWidget(m_maximumError);
    setContent(form);

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaveAction(QStringLiteral("Add"), [this, save]() -> PageAction {
        const std::optional<NewSbaActivity> activity = checked();
        if (!activity)
            return {};
        // Holds its own copies of the save function and the activity, because the locals of the
        // outer lambda are gone when this one runs.
        return [save, chosen = *activity]() -> QCoro::Task<void> { co_await save(chosen); };
    });
    m_title->setFocus();
}

std::optional<NewSbaActivity> SbaActivityDialog::checked() {
    const QString title = m_title->text().trimmed();
    const std::optional<double> maximum = assessment::sba_rules::activityMaximum(m_maximum->text());
    // Both errors are set before the return, so two bad fields are reported together and a
    // corrected one loses its message at the next press.
    m_titleError->setVisible(title.isEmpty());
    m_maximumError->setVisible(!maximum);
    if (title.isEmpty() || !maximum)
        return std::nullopt;
    return NewSbaActivity{title, m_kind->currentData().toString(), *maximum};
}

} // namespace velmora::app
