/*
 * Collects a trimmed title and an academic year and passes them to a save function supplied by the
 * caller. The constructor fills the form and registers the save step, which checks the title,
 * takes the values through answer() and awaits save with them. ask() runs the dialog and turns its
 * result into a bool.
 */
#include "app/features/elections/create_election_dialog.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/election_records.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {
constexpr int kTitleLimit = 100;
}

CreateElectionDialog::CreateElectionDialog(QWidget* parent, const QList<QJsonObject>& years,
                                           Save save)
    : DialogBase(parent, QStringLiteral("Create election"))
    , m_title(textField(QStringLiteral("Election title"),
                        QStringLiteral("Student leadership election")))
    , m_counter(theme::label({}, theme::TextRole::Caption, theme::Tone::Secondary))
    , m_year(new QComboBox) {
    setPanelMaxWidth(420);
    m_title->setMaxLength(kTitleLimit);
    m_counter->setAlignment(Qt::AlignRight);
    const auto count = [this] {
        m_counter->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(kTitleLimit));
    };
    // Called once by hand, since textChanged reports later edits only and the counter would
    // otherwise start blank. A 27-character title then reads "27/100".
    count();
    connect(m_title, &QLineEdit::textChanged, this, count);

    m_year->setAccessibleName(QStringLiteral("Academic year"));
    // The first year marked current wins, even if a later one is marked too. With none marked, the
    // first entry is selected.
    int chosen = -1;
    for (const QJsonObject& year : years) {
        m_year->addItem(textOf(year.value(QStringLiteral("name"))),
                        textOf(year.value(QStringLiteral("id"))));
        if (chosen < 0 && elections::isExactlyTrue(year.value(QStringLiteral("is_current"))))
            chosen = m_year->count() - 1;
    }
    m_year->setCurrentIndex(chosen < 0 ? 0 : chosen);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(captioned(QStringLiteral("Election title"), m_title));
    layout->addWidget(m_counter);
    layout->addWidget(captioned(QStringLiteral("Academic year"), m_year));
    layout->addWidget(theme::label(
        QStringLiteral("Eligibility: active learners enrolled in Basic 7, 8 or 9 for this academic "
                       "year. Check the register before opening."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    setContent(form);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaveAction(QStringLiteral("Create draft"), [this, save]() -> PageAction {
        // A title made up of spaces counts as empty, and save is then not called.
        if (m_title->text().trimmed().isEmpty())
            return {};
        // The values are copied at the press, so later typing cannot change what is sent.
        return [save, answer = answer()]() -> QCoro::Task<void> { co_await save(answer); };
    });
}

NewElection CreateElectionDialog::answer() const {
    return {m_year->currentData().toString(), m_title->text().trimmed()};
}

QCoro::Task<bool> CreateElectionDialog::ask(QWidget* parent, QList<QJsonObject> years, Save save) {
    auto* dialog = new CreateElectionDialog(parent, years, std::move(save));
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
