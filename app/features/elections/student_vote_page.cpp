/*
 * Takes one learner at a time through three views in one stack: the code form, the ballot and the
 * recorded message. load() fetches the ballot for the typed code, choose() gathers a candidate for
 * each position, and submit() sends the choices once they are under review. render() picks the
 * view from m_ballot and m_recorded and builds the ballot or message anew, so a change of state
 * shows only after a call to it, directly or through setBusy(). The code field keeps its text
 * behind the ballot because submit() reads it again. Both requests hold a QPointer, since the page
 * may be destroyed while they wait.
 */
#include "app/features/elections/student_vote_page.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/election_records.h"
#include "app/core/elections/election_service.h"
#include "app/core/elections/voting_rules.h"
#include "app/features/elections/election_photo.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page_submit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using elections::electionRows;

// The number of decided positions that opens the review and that submit() checks again. The 6 on
// the review button and the "six" in the instructions are written out separately, so they have to
// change together with this value.
constexpr int kPositions = 6;

// One candidate of a position: photo, name and a radio mark; a click anywhere on it chooses.
class CandidateCard : public QFrame {
public:
    // The chosen and enabled states are fixed when the card is made; a new choice becomes visible
    // because render() replaces the cards, not because a card updates itself.
    CandidateCard(const QJsonObject& candidate, bool chosen, bool enabled, QButtonGroup* group,
                  std::function<void()> onChoose)
        : m_onChoose(std::move(onChoose))
        , m_radio(new QRadioButton(
              theme::buttonText(textOf(candidate.value(QStringLiteral("full_name")))))) {
        theme::setSurface(this, chosen ? theme::Surface::SelectedTile : theme::Surface::Tile);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(electionPhoto(candidate.value(QStringLiteral("photo_base64")), 64));
        m_radio->setChecked(chosen);
        m_radio->setEnabled(enabled);
        m_radio->setAccessibleName(textOf(candidate.value(QStringLiteral("full_name"))));
        // Each radio sits in its own card, so Qt's automatic exclusivity between siblings does not
        // reach across cards. The shared group is what makes marking one candidate unmark the
        // others of that position.
        group->addButton(m_radio);
        row->addWidget(m_radio, 1);
        setEnabled(enabled);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Covers presses on the radio itself, by mouse or keyboard. The radio consumes its own
        // mouse clicks, so these do not arrive at the card's mouseReleaseEvent() as well.
        QObject::connect(m_radio, &QRadioButton::clicked, m_radio, [this] { m_onChoose(); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (isEnabled() && event->button() == Qt::LeftButton)
            m_onChoose();
    }

private:
    std::function<void()> m_onChoose;
    QRadioButton* m_radio;
};

} // namespace

// An empty stationKey makes load() and submit() use ballot() and vote(); a non-empty one sends
// them to ballotAtStation() and voteAtStation() with that key.
StudentVotePage::StudentVotePage(QString electionId, QString stationKey, QWidget* parent)
    : QWidget(parent)
    , m_electionId(std::move(electionId))
    , m_stationKey(std::move(stationKey))
    , m_column(new QWidget)
    , m_progress(new QProgressBar)
    , m_error(theme::label({}, theme::TextRole::Body, theme::Tone::Error))
    , m_bodies(new QStackedWidget)
    , m_codeBody(new QWidget)
    , m_code(textField(QStringLiteral("Voting code")))
    , m_open(theme::button(QStringLiteral("Open my ballot"))) {
    auto* bar = new QWidget;
    theme::setSurface(bar, theme::Surface::TopBar);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 12, 20, 12);
    barRow->addWidget(
        theme::label(QStringLiteral("Student election"), theme::TextRole::TitleSmall));

    // A range of 0 to 0 makes Qt show a moving busy bar without a percentage, as the length of a
    // request is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_error->hide();

    m_code->setPlaceholderText(QStringLiteral("Example: 7K3M9"));
    m_code->setMaxLength(64);
    // ImhSensitiveData asks the on-screen keyboard not to remember the code, and
    // ImhNoPredictiveText keeps it from suggesting words in its place.
    m_code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText |
                                Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    auto* codeLayout = new QVBoxLayout(m_codeBody);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(14);
    codeLayout->addWidget(theme::label(QStringLiteral("Basic 7, 8 and 9 student elections"),
                                       theme::TextRole::Headline));
    codeLayout->addWidget(theme::label(
        QStringLiteral("Enter the private voting code given to you by the election officer. Every "
                       "voter chooses one candidate for each of the six positions."),
        theme::TextRole::Lead, theme::Tone::Secondary));
    codeLayout->addWidget(captioned(QStringLiteral("Voting code"), m_code));
    codeLayout->addWidget(m_open, 0, Qt::AlignLeft);
    // The code form stays in the stack for the life of the page, unlike the ballot and recorded
    // views, which render() adds and removes.
    m_bodies->addWidget(m_codeBody);
    sendOnPress(m_open, [this] { return load(); });
    submitOnReturn(m_codeBody, m_open);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(m_progress);
    column->addWidget(m_error);
    column->addWidget(m_bodies);
    QLabel* footer = theme::label(QStringLiteral("Velmora student elections"),
                                  theme::TextRole::Caption, theme::Tone::Secondary, false);
    footer->setAlignment(Qt::AlignHCenter);
    column->addWidget(footer);
    column->addStretch(1);
    m_column->setMaximumWidth(720);

    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addStretch(1);
    // The large factor gives the column nearly all the width until it meets its maximum of 720,
    // and the two stretches share what is left. In a space 1000 wide the column takes 720 with 140
    // on each side; in one 400 wide it fills almost the whole width.
    centring->addWidget(m_column, 1000);
    centring->addStretch(1);
    auto* scroll = new KeptScrollArea(centred, KeptScrollArea::Scrolls::BothWays);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(bar);
    page->addWidget(scroll, 1);
    render();
}

// Leaving is allowed on the code form and on the recorded message, because submit() drops m_ballot
// once the vote is confirmed. An open ballot has to be cleared or submitted first.
QCoro::Task<bool> StudentVotePage::mayLeave() {
    co_return !m_busy && !m_ballot;
}

void StudentVotePage::setBusy(bool busy) {
    m_busy = busy;
    m_progress->setVisible(busy);
    // While a request runs the page takes no pointer input at all.
    m_column->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    // Rebuilding here makes the ballot's cards and buttons come out disabled while busy, which
    // also stops the keyboard, as the mouse attribute does not. The same call shows the new view
    // when load() or submit() ends.
    render();
}

void StudentVotePage::setError(const QString& text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QCoro::Task<void> StudentVotePage::load() {
    const QString code = m_code->text().trimmed();
    if (code.isEmpty() || m_busy)
        co_return;
    QPointer<StudentVotePage> self(this);
    setBusy(true);
    setError({});
    try {
        // Thrown inside the try so that this message reaches the error label in the same way as
        // other voting errors and setBusy(false) at the end still runs.
        if (m_stationKey.isEmpty() && elections::isStationCode(m_code->text()))
            throw elections::ElectionVotingException(
                QStringLiteral("Ask the election officer to open the prepared phone link."));
        elections::ElectionService service;
        QJsonObject ballot;
        if (m_stationKey.isEmpty())
            ballot = co_await service.ballot(m_electionId, code);
        else
            ballot = co_await service.ballotAtStation(m_electionId, m_stationKey, code);
        // A ballot whose positions are not all positions is no ballot to show.
        electionRows(ballot.value(QStringLiteral("positions")));
        if (self) {
            m_ballot = ballot;
            // Choices are stored by position id, so any left from an earlier ballot could be
            // counted towards this one.
            m_choices.clear();
        }
    } catch (const elections::ElectionVotingException& error) {
        if (self)
            setError(error.message());
    } catch (const std::exception&) {
        if (self)
            setError(
                QStringLiteral("Voting unavailable. Check your code or ask the election officer."));
    }
    if (self)
        setBusy(false);
}

// Checks the review state and the count itself and does not rely on the confirm button being shown
// only then. Returning early leaves everything untouched.
QCoro::Task<void> StudentVotePage::submit() {
    if (m_busy || !m_reviewing || m_choices.size() != kPositions)
        co_return;
    QPointer<StudentVotePage> self(this);
    setBusy(true);
    setError({});
    const QString code = m_code->text().trimmed();
    QJsonObject choices;
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it)
        choices.insert(it.key(), it.value());
    // The first string ties the key to the election, station and code: election e1 with no station
    // key and code 7K3M9 gives "e1//7K3M9". The second is the choices as compact JSON. Both QMap
    // and QJsonObject order their entries by key, so the same choices give the same text whatever
    // order the learner made them in.
    const QString key =
        m_attempt.keyFor(m_electionId + QLatin1Char('/') + m_stationKey + QLatin1Char('/') + code,
                         QString::fromUtf8(QJsonDocument(choices).toJson(QJsonDocument::Compact)));
    try {
        elections::ElectionService service;
        if (m_stationKey.isEmpty())
            co_await service.vote(m_electionId, code, choices, key);
        else
            co_await service.voteAtStation(m_electionId, m_stationKey, code, choices, key);
        // The vote has gone through even if the page is gone, but no member may be touched after
        // that.
        if (!self)
            co_return;
        // Reached only when the service call returned without throwing. Settling earlier would end
        // the attempt before its outcome was known.
        m_attempt.settle();
        m_code->clear();
        m_recorded = true;
        m_ballot.reset();
        m_choices.clear();
        m_reviewing = false;
    } catch (const std::exception&) {
        // The code, choices and review state are kept, so pressing again gives keyFor() the same
        // two strings. The answer may have been lost after the server counted the vote, hence
        // wording that does not say the vote failed.
        if (self)
            setError(QStringLiteral("Submission was not confirmed. Ask the election officer before "
                                    "trying again. If it reached the server, this code cannot vote "
                                    "twice."));
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> StudentVotePage::askToClear() {
    QPointer<StudentVotePage> self(this);
    const bool cleared = co_await DialogBase::ask(
        this, QStringLiteral("Clear this ballot?"),
        QStringLiteral("Your choices will be cleared. No vote will be submitted."),
        QStringLiteral("Clear ballot"), DialogBase::Question::Ordinary,
        QStringLiteral("Keep voting"));
    // The page may have been destroyed while the question was open, so self is tested before
    // reset() touches any member.
    if (self && cleared)
        reset();
}

// Serves both a cleared ballot and the next voter. It leaves m_attempt alone, since only a
// confirmed submission settles it.
void StudentVotePage::reset() {
    m_code->clear();
    m_ballot.reset();
    m_choices.clear();
    m_reviewing = false;
    m_recorded = false;
    setError({});
    render();
}

void StudentVotePage::choose(const QString& positionId, const QString& candidateId) {
    if (m_reviewing || m_busy)
        return;
    // Inserting under an existing position replaces its candidate, so changing one's mind does not
    // raise the count and size() is the number of positions decided.
    m_choices.insert(positionId, candidateId);
    render();
}

void StudentVotePage::render() {
    m_open->setEnabled(!m_busy);
    if (m_shownBody) {
        m_bodies->removeWidget(m_shownBody);
        // render() often runs inside a click handler of a widget in this very body, such as a
        // candidate card. Deleting it at once would destroy the sender in mid-call; deleteLater()
        // waits for the event loop.
        m_shownBody->deleteLater();
        m_shownBody = nullptr;
    }
    // An open ballot comes before the recorded message; with neither, the code form is shown.
    if (m_ballot)
        m_shownBody = ballotBody();
    else if (m_recorded)
        m_shownBody = recordedBody();
    if (m_shownBody) {
        m_bodies->addWidget(m_shownBody);
        m_bodies->setCurrentWidget(m_shownBody);
    } else {
        m_bodies->setCurrentWidget(m_codeBody);
    }
}

QWidget* StudentVotePage::ballotBody() {
    const QJsonObject& ballot = *m_ballot;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(theme::label(textOf(ballot.value(QStringLiteral("school_name"))),
                                   theme::TextRole::Headline));
    layout->addWidget(
        theme::label(textOf(ballot.value(QStringLiteral("title"))), theme::TextRole::Subtitle));
    layout->addWidget(theme::label(
        m_reviewing
            ? QStringLiteral("Review all six choices. Your final submission cannot be changed.")
            : QStringLiteral("Choose one candidate for every position. Your choices are private."),
        theme::TextRole::Body, theme::Tone::Secondary));

    QList<QJsonObject> positions;
    // render() is called from button handlers, and Qt does not support exceptions passing through
    // its event handling, so unreadable rows become an empty list here.
    try {
        positions = electionRows(ballot.value(QStringLiteral("positions")));
    } catch (const std::exception&) {
        positions.clear();
    }
    for (const QJsonObject& position : positions) {
        const QString positionId = textOf(position.value(QStringLiteral("id")));
        layout->addSpacing(6);
        layout->addWidget(theme::label(textOf(position.value(QStringLiteral("title"))),
                                       theme::TextRole::Heading));
        auto* group = new QButtonGroup(body);
        QList<QJsonObject> candidates;
        try {
            candidates = electionRows(position.value(QStringLiteral("candidates")));
        } catch (const std::exception&) {
            // The position keeps its heading but gets no cards, so nothing can be chosen for it.
            candidates.clear();
        }
        for (const QJsonObject& candidate : candidates) {
            const QString candidateId = textOf(candidate.value(QStringLiteral("id")));
            // value() returns an empty string for an undecided position without storing it. Using
            // operator[] would add an entry and raise the count that opens the review.
            const bool chosen = m_choices.value(positionId) == candidateId;
            if (m_reviewing && !chosen)
                continue;
            layout->addWidget(new CandidateCard(
                candidate, chosen, !m_reviewing && !m_busy, group,
                [this, positionId, candidateId] { choose(positionId, candidateId); }));
        }
    }

    layout->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    if (m_reviewing) {
        QPushButton* confirm = theme::button(QStringLiteral("Confirm and submit my vote"));
        QPushButton* change =
            theme::button(QStringLiteral("Change my choices"), theme::ButtonStyle::Outlined);
        confirm->setEnabled(!m_busy);
        change->setEnabled(!m_busy);
        sendOnPress(confirm, [this] { return submit(); });
        // Only the review flag changes, so the full list returns with the earlier choices still
        // marked.
        connect(change, &QPushButton::clicked, this, [this] {
            m_reviewing = false;
            render();
        });
        actions->addWidget(confirm);
        actions->addWidget(change);
    } else {
        QPushButton* review =
            theme::button(QStringLiteral("Review ballot (%1/6)").arg(m_choices.size()));
        // With five positions decided the button reads "Review ballot (5/6)" and stays disabled;
        // the sixth choice redraws it enabled.
        review->setEnabled(m_choices.size() == kPositions && !m_busy);
        connect(review, &QPushButton::clicked, this, [this] {
            m_reviewing = true;
            render();
        });
        actions->addWidget(review);
    }
    actions->addStretch(1);
    layout->addLayout(actions);
    QPushButton* clear =
        theme::button(QStringLiteral("Clear ballot / next learner"), theme::ButtonStyle::Text);
    clear->setEnabled(!m_busy);
    sendOnPress(clear, [this] { return askToClear(); });
    layout->addWidget(clear, 0, Qt::AlignLeft);
    return body;
}

QWidget* StudentVotePage::recordedBody() {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->setSpacing(14);
    layout->addWidget(theme::iconLabel(QStringLiteral("check_circle"),
                                       theme::toneColour(theme::Tone::Success), 56),
                      0, Qt::AlignHCenter);
    QLabel* recorded =
        theme::label(QStringLiteral("Your vote has been recorded."), theme::TextRole::Heading);
    recorded->setAlignment(Qt::AlignHCenter);
    layout->addWidget(recorded);
    QPushButton* next = theme::button(QStringLiteral("Next voter"));
    connect(next, &QPushButton::clicked, this, &StudentVotePage::reset);
    layout->addWidget(next, 0, Qt::AlignHCenter);
    return body;
}

} // namespace velmora::app
