/*
 * Lets the user choose a time of day in a dialog and shows the choice on a button. The field
 * passes its present time to the picker, waits, and takes over the answer if there is one and the
 * field still exists.
 */
#include "app/widgets/time_field.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"

#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace velmora::app {

QCoro::Task<std::optional<QTime>> TimePicker::pick(QWidget* parent, QTime initial) {
    auto* dialog = new DialogBase(parent, QStringLiteral("Select time"));
    dialog->setPanelMaxWidth(360);
    // An invalid time, such as a default QTime(), opens the editor at 08:00.
    auto* editor = new QTimeEdit(initial.isValid() ? initial : QTime(8, 0));
    // The editor uses the 24-hour form whatever the locale, so 14:30 is edited as 14:30 even where
    // the button reads 2:30 PM.
    editor->setDisplayFormat(QStringLiteral("HH:mm"));
    editor->setAccessibleName(QStringLiteral("Time"));
    // Stepping past the end of a section starts it again, as from 59 minutes to 00.
    editor->setWrapping(true);
    dialog->setContent(captioned(QStringLiteral("Time"), editor));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addAction(QStringLiteral("OK"), true);
    if (co_await dialog->run() != QDialog::Accepted)
        co_return std::nullopt;
    co_return editor->time();
}

TimeField::TimeField(const QString& label, QTime time, QWidget* parent)
    : QWidget(parent)
    , m_button(theme::button(QString(), theme::ButtonStyle::Field)) {
    m_button->setIcon(
        theme::icon(QStringLiteral("schedule"), theme::toneColour(theme::Tone::Secondary)));
    m_button->setAccessibleName(label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captioned(label, m_button));
    connect(m_button, &QPushButton::clicked, this, [this] { choose(); });
    setTime(time);
}

// Does not emit changed, so code can set the time without being told of its own change; choose()
// emits it for the user's choice.
void TimeField::setTime(QTime time) {
    m_time = time;
    m_button->setText(shown(time));
}

QString TimeField::shown(const QTime& time) {
    return QLocale().toString(time, QLocale::ShortFormat);
}

QCoro::Task<void> TimeField::choose() {
    QPointer<TimeField> self(this);
    const std::optional<QTime> picked = co_await TimePicker::pick(this, m_time);
    // The field may have been destroyed while the dialog was open, and a dismissed dialog gives no
    // time; both leave everything as it was.
    if (!self || !picked)
        co_return;
    // Stored before the signal, so a listener that calls time() already gets the new value.
    setTime(*picked);
    emit changed(*picked);
}

} // namespace velmora::app
