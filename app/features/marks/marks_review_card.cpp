/*
 * Lists the draft entries that conflict with the server under a heading that can fold the list
 * away. The constructor walks the sheet's review entries and entryLine() draws one row for each,
 * with a menu for the choice. The card changes no marks itself: a choice only emits resolved()
 * with the entry's key, and the receiver has to apply it. The sheet is read during construction
 * and not kept, so a changed sheet needs a new card.
 */
#include "app/features/marks/marks_review_card.h"

#include "app/core/assessment/mark_rules.h"
#include "app/core/assessment/marks_sheet.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

using assessment::mark_rules::textOf;

MarksReviewCard::MarksReviewCard(const assessment::MarksSheet& sheet, bool editable,
                                 QWidget* parent)
    : QWidget(parent)
    , m_entries(new QWidget)
    , m_toggle(new QToolButton) {
    // Taken once, so the heading keeps this number for the life of the card.
    const qsizetype count = sheet.reviewEntries().size();
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        theme::label(QString::number(count) + QStringLiteral(" draft entries need review"),
                     theme::TextRole::Subtitle, theme::Tone::Warning));
    titles->addWidget(theme::label(QStringLiteral("These marks changed on another device."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    m_toggle->setToolTip(QStringLiteral("Show or hide the entries"));
    m_toggle->setCheckable(true);
    // Set before the signal is connected, so it does not run showToggle; the direct call further
    // down draws the first state.
    m_toggle->setChecked(true);
    // Sets the icon and the visibility together so that they cannot disagree: open shows the list
    // and the "less" arrow.
    const auto showToggle = [this](bool open) {
        m_toggle->setIcon(
            theme::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                        theme::toneColour(theme::Tone::Secondary)));
        m_entries->setVisible(open);
    };
    connect(m_toggle, &QToolButton::toggled, this, showToggle);

    auto* heading = new QHBoxLayout;
    heading->addWidget(theme::iconLabel(QStringLiteral("sync_problem"),
                                        theme::toneColour(theme::Tone::Warning), 24, 32),
                       0, Qt::AlignTop);
    heading->addLayout(titles, 1);
    heading->addWidget(m_toggle, 0, Qt::AlignTop);

    auto* entries = new QVBoxLayout(m_entries);
    entries->setContentsMargins(0, 4, 0, 0);
    entries->setSpacing(10);
    const QMap<QString, assessment::MarksSheet::DraftEntry>& review = sheet.reviewEntries();
    // QMap iterates in key order, and keys begin with the learner id, so the rows of one learner
    // stand together.
    for (auto entry = review.constBegin(); entry != review.constEnd(); ++entry)
        entries->addWidget(entryLine(sheet, entry.key(), editable));
    showToggle(true);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(heading);
    layout->addWidget(m_entries);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new GlassCard(content, {QMargins(20, 16, 20, 16), {}, false, {}}));
}

// Builds the row of one conflict. The key joins learner id and component id: "s1::c2" is the mark
// of learner s1 in component c2.
QWidget* MarksReviewCard::entryLine(const assessment::MarksSheet& sheet, const QString& key,
                                    bool editable) {
    const QStringList ids = key.split(QStringLiteral("::"));
    // value() gives an empty string for a missing part, and an id the sheet does not know becomes
    // an empty object, so the row is still drawn and its choice can still be made.
    const QJsonObject learner = sheet.learner(ids.value(0)).value_or(QJsonObject());
    const QJsonObject component = sheet.component(ids.value(1)).value_or(QJsonObject());
    const QString learnerName =
        textOf(learner.value(QStringLiteral("students")).toObject(), QStringLiteral("full_name"));
    // The draft may hold the text as typed or a bare JSON value. A string is shown exactly as it
    // was typed; anything else is formatted as a number.
    const QJsonValue draftText = sheet.reviewEntries().value(key).value(QStringLiteral("text"));
    const QString drafted = draftText.isString() ? draftText.toString()
                                                 : assessment::mark_rules::plainNumber(draftText);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(learnerName + QStringLiteral(" — ") +
                                      textOf(component, QStringLiteral("name")),
                                  theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(QStringLiteral("Device draft: ") + drafted +
                                      QStringLiteral(" • Server: ") + sheet.text(key),
                                  theme::TextRole::BodySmall, theme::Tone::Secondary));

    auto* choices = new QToolButton;
    choices->setToolTip(QStringLiteral("Choose the value to keep"));
    choices->setIcon(
        theme::icon(QStringLiteral("more_vert"), theme::toneColour(theme::Tone::Secondary)));
    choices->setPopupMode(QToolButton::InstantPopup);
    // Made a child of the button because setMenu() does not take ownership; this way the menu is
    // deleted with its row.
    auto* menu = new QMenu(choices);
    QAction* useDraft = menu->addAction(QStringLiteral("Use reviewed draft value"));
    QAction* keepServer = menu->addAction(QStringLiteral("Keep server value"));
    // While entry is closed the menu still opens, but both choices are greyed out.
    useDraft->setEnabled(editable);
    keepServer->setEnabled(editable);
    choices->setMenu(menu);
    // Queued: the choice rebuilds this card, which must not happen inside its own menu.
    connect(
        useDraft, &QAction::triggered, this, [this, key] { emit resolved(key, true); },
        Qt::QueuedConnection);
    // The key is captured by value, since the reference passed to entryLine() need not last until
    // a choice is made. With the card as context, a queued choice is dropped if the card is
    // destroyed first.
    connect(
        keepServer, &QAction::triggered, this, [this, key] { emit resolved(key, false); },
        Qt::QueuedConnection);

    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(texts, 1);
    layout->addWidget(choices, 0, Qt::AlignVCenter);
    return line;
}

} // namespace velmora::app
