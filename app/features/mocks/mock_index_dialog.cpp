/*
 * Builds one text field per learner and turns the typed numbers into the rows handed to the
 * caller's save callback. Pressing the save button runs chosenRows, which either shows a refusal
 * above the list or yields a JSON array, and the save coroutine is made only for such an array.
 * m_learners and m_fields are filled in the same order and paired by position, so neither may be
 * reordered or shortened alone. ask puts construction, running and the yes or no answer into one
 * awaitable call.
 */
#include "app/features/mocks/mock_index_dialog.h"

#include "app/core/common/row_values.h"
#include "app/features/mocks/mock_widgets.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Compared with QString::size, so it counts UTF-16 units. The refusal text in chosenRows spells
// the number out and has to change with it.
constexpr int kMaxIndexNumber = 32;

} // namespace

MockIndexDialog::MockIndexDialog(QWidget* parent, const QList<QJsonObject>& learners, Save save)
    : DialogBase(parent, QStringLiteral("Basic 9 mock index numbers"))
    , m_learners(learners)
    , m_message(mock_widgets::errorLine()) {
    setDismissible(false);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::label(
        QStringLiteral("Assign a unique examination index number to every learner. These numbers "
                       "are used on mock mark-entry screens and reports; permanent student codes "
                       "remain unchanged."),
        theme::TextRole::Body, theme::Tone::Secondary));
    layout->addWidget(m_message);

    auto* list = new QWidget;
    auto* fields = new QVBoxLayout(list);
    fields->setContentsMargins(0, 0, 12, 0);
    fields->setSpacing(10);
    for (const QJsonObject& learner : learners) {
        const QString name = textOf(learner.value(QStringLiteral("full_name")));
        QLineEdit* field = textField(name, textOf(learner.value(QStringLiteral("index_number"))));
        m_fields.append(field);
        fields->addWidget(captioned(name, field));
        fields->addWidget(theme::label(QStringLiteral("Student code: ") +
                                           textOf(learner.value(QStringLiteral("student_code"))),
                                       theme::TextRole::Caption, theme::Tone::Secondary));
    }
    // Takes up the spare height when there are few learners, so the rows stay together at the top.
    fields->addStretch(1);
    QScrollArea* scroll = mock_widgets::verticalScroll(list);
    layout->addWidget(scroll, 1);
    content->setFixedSize(560, 480);
    setContent(content);
    setPanelMaxWidth(560 + 64);

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaveAction(QStringLiteral("Save index numbers"), [this, save]() -> PageAction {
        const std::optional<QJsonArray> chosen = chosenRows();
        if (!chosen)
            return {};
        // The rows are captured by value, so what is sent is the array that passed the checks,
        // whatever the fields hold later.
        return [save, chosen = *chosen]() -> QCoro::Task<void> { co_await save(chosen); };
    });
}

std::optional<QJsonArray> MockIndexDialog::chosenRows() const {
    QJsonArray rows;
    QList<QString> numbers;
    // The upper-case copy serves the checks only: " ab12 " is compared as "AB12" but sent as
    // "ab12".
    for (qsizetype i = 0; i < m_learners.size(); ++i) {
        const QString number = m_fields.at(i)->text().trimmed();
        numbers.append(number.toUpper());
        rows.append(QJsonObject{{QStringLiteral("student_id"),
                                 textOf(m_learners.at(i).value(QStringLiteral("student_id")))},
                                {QStringLiteral("index_number"), number}});
    }
    // With no learners this holds for the empty list, and the result is an empty array rather than
    // a refusal.
    const bool complete = std::all_of(numbers.begin(), numbers.end(), [](const QString& number) {
        return !number.isEmpty() && number.size() <= kMaxIndexNumber;
    });
    if (!complete) {
        mock_widgets::showError(
            m_message,
            QStringLiteral("Every learner needs an index number (up to 32 characters)."));
        return std::nullopt;
    }
    // A set drops repeats: A1, a1 and B2 leave two entries for three learners. Blank fields were
    // refused above, so two of them are reported as missing and not as duplicates.
    if (QSet<QString>(numbers.begin(), numbers.end()).size() != numbers.size()) {
        mock_widgets::showError(m_message,
                                QStringLiteral("Each learner must have a different index number."));
        return std::nullopt;
    }
    // Clears the refusal left by an earlier attempt.
    mock_widgets::showError(m_message, QString());
    return rows;
}

QCoro::Task<bool> MockIndexDialog::ask(QWidget* parent, QList<QJsonObject> learners, Save save) {
    auto* dialog = new MockIndexDialog(parent, learners, std::move(save));
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
