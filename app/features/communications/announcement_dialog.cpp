/*
 * Builds the form for a new announcement, runs it and answers whether it closed accepted. The
 * caller passes classes, learners and years as JSON rows; each becomes a drop-down entry with a
 * readable text and its id as item data, and the form reads no lists of its own. Pressing the save
 * button turns the fields into one draft and hands back an action that gives it to the caller's
 * save function. The expiry day is kept outside the widgets, in a shared optional that the date
 * button writes and the save step reads.
 */
#include "app/features/communications/announcement_dialog.h"

#include "app/core/common/row_values.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "platform/base/clock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

using communications::AnnouncementDraft;

namespace {

// The width follows a minimum of 16 characters instead of the longest entry, so a long learner
// name does not stretch the form. StrongFocus leaves out focus by mouse wheel, so scrolling over
// the box does not move the focus into it.
QComboBox* dropDown(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    return box;
}

// A box without entries has no current data, which reads as an empty string and becomes nullopt;
// an empty class, learner or year list therefore leaves that id out of the draft.
std::optional<QString> chosen(const QComboBox* box) {
    const QString id = box->currentData().toString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// The first year marked current wins: for A (not current), B (current) and C (current) the answer
// is B's id. With none marked it falls back to A, the first row, and with no rows to an empty
// string.
QString firstCurrentYear(const QJsonArray& years) {
    for (const QJsonValue& year : years)
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return textOf(year.toObject().value(QStringLiteral("id")));
    return years.isEmpty() ? QString()
                           : textOf(years.first().toObject().value(QStringLiteral("id")));
}

QString expiryLine(const std::optional<QDate>& day) {
    return day ? QStringLiteral("Expires ") + day->toString(QStringLiteral("yyyy-MM-dd"))
               : QStringLiteral("No expiry");
}

} // namespace

QCoro::Task<bool> askAnnouncement(QWidget* parent, QJsonArray classes, QJsonArray learners,
                                  QJsonArray years, SaveAnnouncement save) {
    auto* dialog = new DialogBase(parent, QStringLiteral("New school announcement"));
    dialog->setPanelMaxWidth(620);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    QPointer<QLineEdit> title = textField(QStringLiteral("Title"));
    title->setPlaceholderText(QStringLiteral("Parent meeting notice"));
    layout->addWidget(captioned(QStringLiteral("Title"), title));
    QPointer<QPlainTextEdit> message = notesField(QStringLiteral("Message"), 5);
    layout->addWidget(captioned(QStringLiteral("Message"), message));

    QPointer<QComboBox> audience = dropDown(QStringLiteral("Audience"));
    audience->addItem(QStringLiteral("All active portal accounts"), QStringLiteral("all"));
    audience->addItem(QStringLiteral("Specific class"), QStringLiteral("class"));
    audience->addItem(QStringLiteral("Specific learner"), QStringLiteral("learner"));
    layout->addWidget(captioned(QStringLiteral("Audience"), audience));

    QPointer<QComboBox> aClass = dropDown(QStringLiteral("Class"));
    for (const QJsonValue& value : classes)
        aClass->addItem(textOf(value.toObject().value(QStringLiteral("name"))),
                        textOf(value.toObject().value(QStringLiteral("id"))));
    QWidget* classRow = captioned(QStringLiteral("Class"), aClass);
    layout->addWidget(classRow);
    QPointer<QComboBox> learner = dropDown(QStringLiteral("Learner"));
    for (const QJsonValue& value : learners) {
        const QJsonObject row = value.toObject();
        learner->addItem(textOf(row.value(QStringLiteral("full_name"))) +
                             QStringLiteral(" \u2022 ") +
                             textOf(row.value(QStringLiteral("student_code"))),
                         textOf(row.value(QStringLiteral("id"))));
    }
    QWidget* learnerRow = captioned(QStringLiteral("Learner"), learner);
    layout->addWidget(learnerRow);
    // A target row needs both the matching audience and something to pick: with "class" chosen and
    // no classes, both rows stay hidden.
    const auto showTargets = [classRow, learnerRow, audience, classes, learners] {
        const QString kind = audience->currentData().toString();
        classRow->setVisible(kind == QLatin1String("class") && !classes.isEmpty());
        learnerRow->setVisible(kind == QLatin1String("learner") && !learners.isEmpty());
    };
    QObject::connect(audience, &QComboBox::currentIndexChanged, audience, showTargets);
    // The signal comes only when the index changes, so the starting state needs this direct call;
    // without it both rows could show while the audience is still "all".
    showTargets();

    QPointer<QComboBox> year = dropDown(QStringLiteral("Academic year"));
    for (const QJsonValue& value : years)
        year->addItem(textOf(value.toObject().value(QStringLiteral("name"))),
                      textOf(value.toObject().value(QStringLiteral("id"))));
    // findData gives -1 when no entry carries the id, and qMax turns that into 0, the first entry.
    year->setCurrentIndex(qMax(0, year->findData(firstCurrentYear(years))));
    QWidget* yearRow = captioned(QStringLiteral("Academic year"), year);
    yearRow->setVisible(!years.isEmpty());
    layout->addWidget(yearRow);

    // The expiry: none, or the end (23:59:59 local time) of a day from today up to ten years on.
    auto expiry = std::make_shared<std::optional<QDate>>();
    auto* expiryRow = new QWidget;
    auto* expiryLayout = new QHBoxLayout(expiryRow);
    expiryLayout->setContentsMargins(0, 0, 0, 0);
    auto* expiryTexts = new QVBoxLayout;
    QLabel* expiryText = theme::label(expiryLine(*expiry), theme::TextRole::BodyStrong);
    expiryTexts->addWidget(expiryText);
    expiryTexts->addWidget(theme::label(QStringLiteral("Optional visibility end date"),
                                        theme::TextRole::Caption, theme::Tone::Secondary));
    expiryLayout->addLayout(expiryTexts, 1);
    QPushButton* set = theme::button(QStringLiteral("Set"), theme::ButtonStyle::Text);
    QObject::connect(
        set, &QPushButton::clicked, dialog, [dialog, expiry, expiryText]() -> QCoro::Task<void> {
            // The captures belong to the connection, which may be gone after the wait.
            QPointer<QLabel> text(expiryText);
            const std::shared_ptr<std::optional<QDate>> chosenDay = expiry;
            // Read at each press, so the allowed range follows the clock. The first opening
            // suggests the day 30 days ahead; later ones start from the day already picked.
            const QDate today = Clock::now().toLocalTime().date();
            const std::optional<QDate> day = co_await DatePicker::pick(
                dialog, chosenDay->value_or(today.addDays(30)), today, today.addDays(3650));
            // A picker closed without a day keeps the earlier choice, and a null text means the
            // form went away during the wait.
            if (!day || !text)
                co_return;
            *chosenDay = day;
            text->setText(expiryLine(*chosenDay));
        });
    expiryLayout->addWidget(set, 0, Qt::AlignVCenter);
    layout->addWidget(expiryRow);

    dialog->setContent(scrollingForm(content, 360));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    // Runs at the press and reads the fields as they are then. A blank title or message gives an
    // empty action, so there is nothing to save; the trimming serves this check alone, and the
    // draft carries the text as typed.
    dialog->addSaveAction(QStringLiteral("Save draft"), [=]() -> PageAction {
        if (title->text().trimmed().isEmpty() || message->toPlainText().trimmed().isEmpty())
            return {};
        AnnouncementDraft draft;
        draft.title = title->text();
        draft.message = message->toPlainText();
        draft.audienceType = audience->currentData().toString();
        draft.classId = chosen(aClass);
        draft.learnerId = chosen(learner);
        draft.academicYearId = chosen(year);
        // A QDateTime made without a time zone is in local time, so the chosen day counts up to
        // its last second. With no day picked, expiresAt keeps the draft's default.
        if (*expiry)
            draft.expiresAt = QDateTime(**expiry, QTime(23, 59, 59));
        // The action holds copies of the save function and the draft, so what is saved does not
        // depend on the widgets or on typing after the press.
        return [save, draft]() -> QCoro::Task<void> { co_await save(draft); };
    });
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
