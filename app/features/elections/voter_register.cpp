/*
 * Shows the voters as a list of rows and passes a press on a replacement button to a callback
 * supplied by the caller. showVoters() works out which codes may be replaced and gives LongList a
 * row builder and a key for each row. setChangesAllowed() switches the buttons of existing rows
 * without rebuilding them, and the remembered flag is applied by voterRow() to rows built later.
 */
#include "app/features/elections/voter_register.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/election_records.h"
#include "app/theme/styles.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/responsive_row.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using elections::isExactlyTrue;

QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

// The button of a row that replaces the voter's code.
const char* const replaceName = "replaceLostCode";

} // namespace

VoterRegister::VoterRegister(QWidget* parent)
    : QWidget(parent)
    , m_rows(new LongList(10)) {
    theme::setSurface(this, theme::Surface::Card);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    layout->addWidget(theme::label(QStringLiteral("Voter register"), theme::TextRole::Heading));
    layout->addWidget(m_rows);
}

// A code is replaceable when the election is not closed, the code was issued and the voter has not
// voted. An issued, unused code therefore gets a button under another status but none under
// "closed".
void VoterRegister::showVoters(const QList<QJsonObject>& voters, const QString& status,
                               Replace replace) {
    m_replace = std::move(replace);
    const bool closed = status == QLatin1String("closed");
    QStringList keys;
    QList<bool> replaceable;
    for (const QJsonObject& voter : voters) {
        replaceable.append(!closed && isExactlyTrue(voter.value(QStringLiteral("code_issued"))) &&
                           !isExactlyTrue(voter.value(QStringLiteral("voted"))));
        // The election's status is not part of the voter's record, so the suffix makes the row's
        // key change when closing the election takes its button away.
        keys.append(LongList::keyOf(voter) +
                    (replaceable.last() ? QStringLiteral("|replaceable") : QString()));
    }
    m_rows->setRows(
        static_cast<int>(voters.size()),
        [this, voters, replaceable](int index) {
            // The lambda holds its own copies of both lists, which share one order, so a row can
            // be built after showVoters() has returned.
            return voterRow(voters.at(index), replaceable.at(index));
        },
        [keys](int index) { return keys.at(index); });
}

void VoterRegister::setChangesAllowed(bool allowed) {
    m_changesAllowed = allowed;
    // Rows without a widget are passed over; they take m_changesAllowed when voterRow() builds
    // them.
    for (int index = 0; index < m_rows->count(); ++index) {
        if (QWidget* row = m_rows->rowWidget(index)) {
            for (QPushButton* button : row->findChildren<QPushButton*>(QLatin1String(replaceName)))
                button->setEnabled(allowed);
        }
    }
}

QWidget* VoterRegister::voterRow(const QJsonObject& voter, bool replaceable) {
    // A narrow register puts the replacement under the learner, so the row fits the window.
    auto* row = new ResponsiveRow(breakpoint::row(520), 12);
    auto* learner = new QWidget;
    auto* text = new QVBoxLayout(learner);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addWidget(theme::label(field(voter, "full_name") + QStringLiteral(" - ") +
                                     field(voter, "class_name") + QStringLiteral(" (") +
                                     field(voter, "student_code") + QStringLiteral(")"),
                                 theme::TextRole::Body));
    // Voted is tested first, so a voter with both flags set reads "Voted" and not "Code issued -
    // not yet voted".
    const bool voted = isExactlyTrue(voter.value(QStringLiteral("voted")));
    const bool issued = isExactlyTrue(voter.value(QStringLiteral("code_issued")));
    text->addWidget(theme::label(voted    ? QStringLiteral("Voted")
                                 : issued ? QStringLiteral("Code issued - not yet voted")
                                          : QStringLiteral("Code not issued"),
                                 theme::TextRole::BodySmall,
                                 voted ? theme::Tone::Success : theme::Tone::Secondary));
    row->addPart(learner, 1);
    if (replaceable) {
        const QString student = field(voter, "student_id");
        QPushButton* replace =
            theme::button(QStringLiteral("Replace lost unused code"), theme::ButtonStyle::Text);
        // setChangesAllowed() finds the button by this name, so a button without it would keep its
        // first enabled state.
        replace->setObjectName(QLatin1String(replaceName));
        replace->setEnabled(m_changesAllowed);
        // m_replace is read at the press, so a row kept from an earlier showVoters() calls the
        // latest callback, and an empty one is skipped.
        connect(replace, &QPushButton::clicked, this, [this, student] {
            if (m_replace)
                m_replace(student);
        });
        row->addPart(replace, 0, Qt::AlignLeft);
    }
    return row;
}

} // namespace velmora::app
