/*
 * Builds the modal review of a promotion plan from the server's preview reply and waits for the
 * answer. The totals come from the preview object, while the scrolling list gets one tile per
 * entry of the separate row list; nothing here checks the two against each other or recounts them.
 * Reply values pass into labels as text, and the caller gets back a single yes or no, so applying
 * the plan is left to the caller.
 */
#include "app/features/promotion/promotion_review_dialog.h"

#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using theme::TextRole;
using theme::Tone;

// A reply value written into a text as the server sent it.
QString shown(const QJsonObject& reply, const QString& key) {
    // A missing key gives an undefined value, which ends up as an empty string, so a label shows a
    // gap instead of failing. Numbers take their own branch: a count of 30 is written as "30".
    const QJsonValue value = reply.value(key);
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.toVariant().toString();
}

QWidget* learnerRow(const QJsonObject& row) {
    auto* box = new QWidget;
    theme::setSurface(box, theme::Surface::Tile);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(2);
    layout->addWidget(theme::label(shown(row, QStringLiteral("full_name")) + QStringLiteral(" (") +
                                       shown(row, QStringLiteral("student_code")) +
                                       QStringLiteral(")"),
                                   TextRole::BodyStrong));
    const QString decision = shown(row, QStringLiteral("decision"));
    const QJsonValue toClass = row.value(QStringLiteral("to_class_name"));
    // The decision is tested first, so a completing learner never shows a class even if the row
    // names one. For other decisions a null or absent class name becomes "No target selected". A
    // row from "Basic 9" with decision "complete" reads "Basic 9 → Complete Basic 9 • complete".
    const QString destination =
        decision == QLatin1String("complete")       ? QStringLiteral("Complete Basic 9")
        : toClass.isNull() || toClass.isUndefined() ? QStringLiteral("No target selected")
                                                    : toClass.toVariant().toString();
    layout->addWidget(theme::label(shown(row, QStringLiteral("from_class_name")) +
                                       QStringLiteral(" → ") + destination + QStringLiteral(" • ") +
                                       decision,
                                   TextRole::BodySmall, Tone::Secondary));
    const QString state = shown(row, QStringLiteral("state"));
    // Only "conflict" shows the server's reason. "Ready" is the fallback for every state not named
    // here, including a missing one, so a new server state needs its own branch to read
    // differently.
    if (state == QLatin1String("conflict"))
        layout->addWidget(
            theme::label(shown(row, QStringLiteral("reason")), TextRole::BodySmall, Tone::Error));
    else if (state == QLatin1String("already_enrolled"))
        layout->addWidget(theme::label(QStringLiteral("Already enrolled in this destination "
                                                      "class; no duplicate will be created."),
                                       TextRole::BodySmall, Tone::Secondary));
    else
        layout->addWidget(
            theme::label(QStringLiteral("Ready"), TextRole::BodySmall, Tone::Success));
    return box;
}

} // namespace

// The name, preview and rows are taken by value, so the coroutine holds its own copies and does
// not depend on the caller's objects while it is suspended.
QCoro::Task<bool> askToApplyPromotion(QWidget* parent, QString scopeName, QJsonObject preview,
                                      QList<QJsonObject> rows) {
    auto* dialog = new DialogBase(parent, QStringLiteral("Review promotion plan"));
    dialog->setDismissible(false);
    dialog->setPanelMaxWidth(640 + 64);
    auto* content = new QWidget;
    // The content asks for 640 pixels but gives way on a narrow parent: a width of 1000 gives 640,
    // a width of 500 gives 436. The same 64 is added to the panel's maximum above.
    content->setMinimumWidth(qMin(640, parent->width() - 64));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::label(scopeName, TextRole::BodyStrong));
    layout->addWidget(theme::label(shown(preview, QStringLiteral("source_year")) +
                                   QStringLiteral(" → ") +
                                   shown(preview, QStringLiteral("target_year"))));
    layout->addWidget(
        theme::label(shown(preview, QStringLiteral("total")) + QStringLiteral(" learners: ") +
                     shown(preview, QStringLiteral("promoted")) + QStringLiteral(" promote, ") +
                     shown(preview, QStringLiteral("repeated")) + QStringLiteral(" repeat, ") +
                     shown(preview, QStringLiteral("completed")) + QStringLiteral(" complete.")));
    layout->addWidget(
        theme::label(shown(preview, QStringLiteral("ready")) + QStringLiteral(" ready • ") +
                     shown(preview, QStringLiteral("already_enrolled")) +
                     QStringLiteral(" already enrolled • ") +
                     shown(preview, QStringLiteral("conflicts")) + QStringLiteral(" conflicts")));
    layout->addWidget(theme::label(
        QStringLiteral("Only these learners are included. Existing destination assignments are "
                       "not overwritten. Source-year records and results are retained."),
        TextRole::BodySmall, Tone::Secondary));

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(6);
    for (const QJsonObject& row : rows)
        listLayout->addWidget(learnerRow(row));
    // The resizable scroll area stretches the list to fill its viewport; the stretch takes the
    // spare height, so a few tiles stay at the top at their natural size.
    listLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    const QWidget* window = parent->window();
    // The list's height is fixed at two fifths of the window as it is now, 360 for a height of
    // 900, so more rows lengthen the scrolling and not the dialog.
    scroll->setFixedHeight(int(window->height() * 0.4));
    layout->addWidget(scroll);
    dialog->setContent(content);

    // Nothing undoes a promotion once applied: Return, and Escape, go back to the plan.
    dialog->addSafeAnswer(QStringLiteral("Back to plan"));
    QPushButton* apply = dialog->addAction(QStringLiteral("Apply reviewed plan"), true);
    const QJsonValue canApply = preview.value(QStringLiteral("can_apply"));
    // A missing or non-boolean "can_apply" leaves the button disabled; only a literal true enables
    // it.
    apply->setEnabled(canApply.isBool() && canApply.toBool());
    const int answer = co_await dialog->run();
    co_return answer == QDialog::Accepted;
}

} // namespace velmora::app
