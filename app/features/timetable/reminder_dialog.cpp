/*
 * Builds the form for the lesson reminder settings and tells the caller whether they were saved.
 * The slider drives two texts, the full reminder line above it and the short minute count beside
 * it. Pressing the save button gathers the checkbox, slider and timezone into new settings and
 * passes them to the caller's save function.
 */
#include "app/features/timetable/reminder_dialog.h"

#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace velmora::app {

using timetable::ReminderSettings;

namespace {

QString minutesText(int minutes) {
    return QString::number(minutes) + QStringLiteral(" minutes");
}

} // namespace

QCoro::Task<bool> askReminderSettings(QWidget* parent, ReminderSettings settings,
                                      SaveReminders save) {
    auto* dialog = new DialogBase(parent, QStringLiteral("Lesson reminders"));
    dialog->setPanelMaxWidth(520);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    QPointer<QCheckBox> enabled = checkBox(QStringLiteral("Remind assigned teachers"));
    enabled->setChecked(settings.enabled);
    layout->addWidget(enabled);

    // Clamped once, so both texts and the slider start from the same number: a stored 75 opens as
    // 60, and -5 as 0.
    const int minutes = qBound(0, settings.minutesBefore, 60);
    QLabel* line = theme::label(timetable::reminderLine(minutes), theme::TextRole::BodyStrong);
    layout->addWidget(line);
    auto* sliderRow = new QHBoxLayout;
    QPointer<QSlider> slider = new QSlider(Qt::Horizontal);
    slider->setAccessibleName(QStringLiteral("Reminder minutes"));
    slider->setRange(0, 60);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    // Set before the connection below exists, so it triggers no update; the texts were already
    // given the same minutes.
    slider->setValue(minutes);
    QLabel* value =
        theme::label(minutesText(minutes), theme::TextRole::Caption, theme::Tone::Secondary, false);
    // With line as the context object, the connection ends when that label is destroyed.
    QObject::connect(slider, &QSlider::valueChanged, line, [line, value](int chosen) {
        line->setText(timetable::reminderLine(chosen));
        value->setText(minutesText(chosen));
    });
    sliderRow->addWidget(slider, 1);
    sliderRow->addWidget(value);
    layout->addLayout(sliderRow);

    QPointer<QLineEdit> zone = textField(QStringLiteral("School timezone"), settings.timezone);
    layout->addWidget(captioned(QStringLiteral("School timezone"), zone));
    layout->addWidget(theme::label(QStringLiteral("Ghana: Africa/Accra"), theme::TextRole::Caption,
                                   theme::Tone::Secondary));
    layout->addWidget(theme::label(
        QStringLiteral(
            "Only published lessons during dated school terms send reminders. Teachers must enable "
            "device "
            "alerts. Android can download offline lesson alerts; Windows alerts require Velmora to "
            "be "
            "running or minimized. Delivery depends on connectivity and device settings."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));

    dialog->setContent(scrollingForm(content, 320));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addSaveAction(
        QStringLiteral("Save reminders"), [save, enabled, slider, zone]() -> PageAction {
            // Built afresh rather than copied from settings, so only the three fields set here
            // reach the save function.
            ReminderSettings chosen;
            chosen.enabled = enabled->isChecked();
            chosen.minutesBefore = slider->value();
            chosen.timezone = zone->text().trimmed();
            // The task reads its captures from this closure, which must therefore outlive it. It
            // holds plain values and touches no widget.
            return [save, chosen]() -> QCoro::Task<void> { co_await save(chosen); };
        });
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
