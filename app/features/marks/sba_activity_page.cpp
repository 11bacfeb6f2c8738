/*
 * Runs the page on which the activity marks of one period are typed, imported and transferred as
 * SBA /30. Requests go through SbaRegisterService, and each register that comes back passes
 * through accept(), which replaces m_register, settles the selected activity, rebuilds the mark
 * fields and ends in refresh(). That method derives what is visible and enabled from m_register,
 * m_busy, m_unsaved and m_error. The coroutines that use the page after a wait hold a QPointer to
 * it, because it may be destroyed meanwhile.
 */
#include "app/features/marks/sba_activity_page.h"

#include "app/core/assessment/mark_rules.h"
#include "app/core/assessment/sba_register_service.h"
#include "app/core/assessment/sba_rules.h"
#include "app/core/assessment/sba_score_import.h"
#include "app/core/assessment/sba_score_template.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/shared_client.h"
#include "app/core/import/tabular_parser.h"
#include "app/features/marks/sba_activity_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/import_file.h"
#include "app/widgets/import_preview.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"
#include "platform/documents/document_presenter.h"
#include "platform/ui/file_dialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace velmora::app {

using assessment::mark_rules::numberOf;
using assessment::mark_rules::plainNumber;
using assessment::mark_rules::textOf;

namespace {

const QString registerChanged = QStringLiteral("The register changed. Choose your import again.");

// Ids arrive as JSON strings or as numbers. One text form lets them be compared with each other
// and used as hash keys.
QString idText(const QJsonValue& id) {
    return id.isString() ? id.toString() : plainNumber(id);
}

QLabel* note(const QString& text, theme::Tone tone = theme::Tone::Secondary) {
    return theme::label(text, theme::TextRole::Body, tone);
}

// The owner is the context of the connection, so run is no longer called once the owner is
// destroyed, even if the button should outlive it.
QPushButton* action(const QString& text, QWidget* owner, const std::function<void()>& run,
                    theme::ButtonStyle style = theme::ButtonStyle::Outlined) {
    QPushButton* button = theme::button(text, style);
    QObject::connect(button, &QPushButton::clicked, owner, run);
    return button;
}

// "Total 15 /20 → SBA 22.5 /30", or how many marks are missing.
QString totalLine(const QJsonObject& learner) {
    // Null and absent both mean that the SBA is incomplete. A value of 0 is a real result and
    // takes the branch below.
    const QJsonValue sba = learner.value(QStringLiteral("sba"));
    if (sba.isNull() || sba.isUndefined())
        return plainNumber(numberOf(learner.value(QStringLiteral("missing")))) +
               QStringLiteral(" activity marks missing. SBA incomplete.");
    return QStringLiteral("Total ") +
           plainNumber(numberOf(learner.value(QStringLiteral("earned")))) + QStringLiteral(" /") +
           plainNumber(numberOf(learner.value(QStringLiteral("possible")))) +
           QStringLiteral(" → SBA ") + plainNumber(sba) + QStringLiteral(" /30");
}

} // namespace

// The button lambdas may capture this before construction is complete because they run only on a
// click. They start a coroutine and drop its task; a QCoro task begins at once and carries on
// without its handle.
SbaActivityPage::SbaActivityPage(QString periodId, QString heading, QWidget* parent)
    : WorkspacePage(parent)
    , m_periodId(std::move(periodId))
    , m_progress(new QProgressBar)
    , m_errorText(note(QString(), theme::Tone::Error))
    , m_refresh(action(QStringLiteral("Refresh register"), this, [this] { load(); }))
    , m_unsupported(note(QStringLiteral("This register requires the SBA /30 and Exams /70 scheme. "
                                        "Existing custom schemes are preserved."),
                         theme::Tone::Warning))
    , m_locked(note(QStringLiteral("This assessment is locked. Ask your school administrator to "
                                   "reopen it before editing."),
                    theme::Tone::Warning))
    , m_addButton(action(
          QStringLiteral("Add activity"), this, [this] { add(); }, theme::ButtonStyle::Filled))
    , m_templateButton(
          action(QStringLiteral("Download score template"), this, [this] { downloadTemplate(); }))
    , m_importButton(
          action(QStringLiteral("Import activity scores"), this, [this] { importScores(); }))
    , m_saveButton(action(
          QStringLiteral("Save activity marks"), this, [this] { save(); },
          theme::ButtonStyle::Filled))
    , m_transferButton(action(QStringLiteral("Transfer SBA /30"), this, [this] { transfer(); }))
    , m_notTransferred(note(QStringLiteral("Activity totals have not been transferred to Mark "
                                           "Entry. Complete and save every activity, then "
                                           "transfer before submitting results."),
                            theme::Tone::Warning))
    , m_unsavedNote(note(QStringLiteral("Unsaved marks. Save this activity before switching "
                                        "activities or transferring totals."),
                         theme::Tone::Warning))
    , m_noActivities(
          note(QStringLiteral("No activities yet. Add your first assignment, classwork or test.")))
    , m_choiceRow(new QWidget)
    , m_activityChoice(new QComboBox)
    , m_excludeButton(action(
          QStringLiteral("Exclude activity"), this, [this] { exclude(); },
          theme::ButtonStyle::Text))
    , m_noLearners(
          note(QStringLiteral("No learners are enrolled in this class for the assessment year.")))
    , m_cards(new QVBoxLayout) {
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);

    // Shown over mark entry rather than reached by a route, the page names itself.
    setWindowTitle(QStringLiteral("SBA activity register"));
    auto* backButton = theme::button(QStringLiteral("Back"), theme::ButtonStyle::Text);
    backButton->setIcon(
        theme::icon(QStringLiteral("arrow_back"), theme::toneColour(theme::Tone::Accent)));
    connect(backButton, &QPushButton::clicked, this, [this] { back(); });
    addAction(backButton);

    auto* errorRow = new QHBoxLayout;
    errorRow->setSpacing(12);
    errorRow->addWidget(m_errorText, 1);
    errorRow->addWidget(m_refresh, 0, Qt::AlignTop);

    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button :
         {m_addButton, m_templateButton, m_importButton, m_saveButton, m_transferButton})
        flow->addWidget(button);

    m_activityChoice->setAccessibleName(QStringLiteral("Activity"));
    connect(m_activityChoice, &QComboBox::currentIndexChanged, this,
            [this](int index) { choose(index); });
    auto* choice = new QVBoxLayout(m_choiceRow);
    choice->setContentsMargins(0, 0, 0, 0);
    choice->setSpacing(6);
    choice->addWidget(captioned(QStringLiteral("Activity"), m_activityChoice));
    choice->addWidget(m_excludeButton, 0, Qt::AlignRight);

    QVBoxLayout* column = body();
    column->addWidget(theme::label(heading, theme::TextRole::Title));
    column->addWidget(note(QStringLiteral(
        "SBA /30 = total earned ÷ total possible × 30. Each mark has equal weight. Activities may "
        "have different maximum marks. Blank marks remain missing; enter 0 for zero.")));
    column->addWidget(m_progress);
    column->addLayout(errorRow);
    column->addWidget(m_unsupported);
    column->addWidget(m_locked);
    column->addWidget(buttons);
    column->addWidget(m_notTransferred);
    column->addWidget(m_unsavedNote);
    column->addWidget(note(QStringLiteral(
        "Download a template for the selected activity and fill only the yellow score column. "
        "Keep student codes, activity title and maximum unchanged, then choose Import activity "
        "scores. Blank scores preserve existing marks; 0 records zero. Existing "
        "student_code,score CSV/TSV/XLSX files remain supported.")));
    column->addWidget(m_noActivities);
    column->addWidget(m_choiceRow);
    column->addWidget(m_noLearners);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(10);
    column->addLayout(m_cards);

    // Puts the controls into their state without a register before the first request starts.
    // Without a shared client nothing is loaded, and the editing actions stay disabled.
    refresh();
    if (hasSharedClient())
        load();
}

// False until a register has arrived. Then it takes both the exact status "open" and a true
// "supported"; if either is absent the page is read-only.
bool SbaActivityPage::editable() const {
    return m_hasRegister && m_register.value(QStringLiteral("status")).toString() == u"open" &&
           m_register.value(QStringLiteral("supported")).toBool();
}

// A missing list reads as an empty array, so this can be called before the first register has
// arrived.
QJsonArray SbaActivityPage::activities() const {
    return m_register.value(QStringLiteral("activities")).toArray();
}

QJsonArray SbaActivityPage::learners() const {
    return m_register.value(QStringLiteral("learners")).toArray();
}

// Looks the selected id up in the current register each time. An id that a newer register no
// longer contains therefore gives nothing, which accept() uses to notice that it must select
// another activity.
std::optional<QJsonObject> SbaActivityPage::activity() const {
    if (!m_selectedId)
        return std::nullopt;
    for (const QJsonValue& row : activities()) {
        if (idText(row.toObject().value(QStringLiteral("id"))) == *m_selectedId)
            return row.toObject();
    }
    return std::nullopt;
}

// Runs one piece of work with the page marked busy and turns its exception into the error text;
// the buttons drop the task, so an exception that escaped would reach nobody. It does not check
// m_busy itself, so callers must not start it twice. The work is taken by value because a
// coroutine lambda keeps its captures in the function object, which has to live until the wait is
// over.
QCoro::Task<void> SbaActivityPage::whileBusy(std::function<QCoro::Task<void>()> work) {
    QPointer<SbaActivityPage> self(this);
    m_busy = true;
    m_error.clear();
    refresh();
    try {
        co_await work();
    } catch (...) {
        if (!self)
            co_return;
        // What the page showed and what was typed stay as they were.
        m_error = FriendlyError::message(std::current_exception());
    }
    if (!self)
        co_return;
    // Reached after success and failure alike. When accept() refreshed during the work, m_busy was
    // still set, so only this second refresh() enables the controls again.
    m_busy = false;
    refresh();
}

QCoro::Task<void> SbaActivityPage::load() {
    std::function<QCoro::Task<void>()> work = [this]() -> QCoro::Task<void> {
        QPointer<SbaActivityPage> self(this);
        assessment::SbaRegisterService service;
        const QJsonObject reply = co_await service.read(m_periodId);
        // The page may be gone when the reply arrives, and accept() writes to its members.
        if (self)
            accept(reply);
    };
    co_await whileBusy(std::move(work));
}

// Takes over a complete register and redraws the page from it. Marks that were typed but not saved
// are lost here, so callers must have saved them or kept this from running.
void SbaActivityPage::accept(const QJsonObject& reply) {
    m_register = reply;
    m_hasRegister = true;
    // The old selection is looked up in the new register and kept if it is still there. Otherwise
    // the first activity is taken, or none: with B selected and a register of A and C, A becomes
    // the selection.
    if (!activity()) {
        const QJsonArray all = activities();
        m_selectedId = all.isEmpty() ? std::nullopt
                                     : std::optional<QString>(idText(
                                           all.first().toObject().value(QStringLiteral("id"))));
    }
    {
        // Clearing and filling the box would emit currentIndexChanged and so call choose(), which
        // calls accept() again.
        const QSignalBlocker quiet(m_activityChoice);
        m_activityChoice->clear();
        for (const QJsonValue& row : activities()) {
            const QJsonObject one = row.toObject();
            m_activityChoice->addItem(textOf(one, QStringLiteral("title")) + QStringLiteral(" /") +
                                      plainNumber(one.value(QStringLiteral("max_score"))));
            // The items follow the order of the register's activities, which is what lets choose()
            // use the box index to find the activity.
            if (idText(one.value(QStringLiteral("id"))) == m_selectedId)
                m_activityChoice->setCurrentIndex(m_activityChoice->count() - 1);
        }
    }
    // Needs the selection settled above. The new fields show the register's marks, and only then
    // is it true that nothing is unsaved.
    buildCards();
    m_unsaved = false;
    refresh();
}

void SbaActivityPage::buildCards() {
    parts::clearLater(m_cards);
    // The hash holds plain pointers to fields on the cards being cleared, so it must be emptied
    // along with them.
    m_fields.clear();
    const std::optional<QJsonObject> chosen = activity();
    // Marks of the selected activity by learner id. Scores of other activities are skipped, and a
    // learner without a score row gets an empty field.
    QHash<QString, QString> marks;
    if (chosen) {
        for (const QJsonValue& row : m_register.value(QStringLiteral("scores")).toArray()) {
            const QJsonObject score = row.toObject();
            if (idText(score.value(QStringLiteral("activity_id"))) == *m_selectedId)
                marks.insert(idText(score.value(QStringLiteral("student_id"))),
                             plainNumber(score.value(QStringLiteral("raw_score"))));
        }
    }
    for (const QJsonValue& row : learners()) {
        const QJsonObject learner = row.toObject();
        const QString learnerId = idText(learner.value(QStringLiteral("student_id")));
        auto* card = new QWidget;
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(18, 14, 18, 14);
        line->setSpacing(16);
        auto* names = new QVBoxLayout;
        names->setSpacing(4);
        names->addWidget(
            theme::label(textOf(learner, QStringLiteral("full_name")) + QStringLiteral(" (") +
                             textOf(learner, QStringLiteral("student_code")) + QStringLiteral(")"),
                         theme::TextRole::BodyStrong));
        names->addWidget(
            theme::label(totalLine(learner), theme::TextRole::BodySmall, theme::Tone::Secondary));
        line->addLayout(names, 1);
        if (chosen) {
            auto* field = new QLineEdit(marks.value(learnerId));
            field->setPlaceholderText(QStringLiteral("Blank = missing"));
            field->setFixedWidth(150);
            // textEdited reports only what the user types, so text set by the program would not
            // count as an unsaved change.
            connect(field, &QLineEdit::textEdited, this, [this] {
                m_unsaved = true;
                refresh();
            });
            const QString caption =
                QStringLiteral("Mark /") + plainNumber(chosen->value(QStringLiteral("max_score")));
            line->addWidget(captioned(caption, field), 0, Qt::AlignVCenter);
            // Known by the learner as well, for screen readers among many alike fields.
            field->setAccessibleName(textOf(learner, QStringLiteral("full_name")) +
                                     QStringLiteral(" — ") + caption);
            // save() reads the marks back through this hash, and refresh() uses it to enable or
            // lock the fields.
            m_fields.insert(learnerId, field);
        }
        m_cards->addWidget(new GlassCard(card, {QMargins(0, 0, 0, 0), {}, false, {}}));
    }
}

// An empty box reports index -1, hence the range check. Switching is refused while marks are
// unsaved, because the fields are about to be replaced.
void SbaActivityPage::choose(int index) {
    const QJsonArray all = activities();
    if (index < 0 || index >= all.size() || m_busy || m_unsaved)
        return;
    m_selectedId = idText(all.at(index).toObject().value(QStringLiteral("id")));
    // No request is needed: accept() gets the register already held, keeps the id set above
    // because it finds it there, and rebuilds the fields for it.
    accept(m_register);
}

// Sends one change and takes over the register that comes back. The arguments are passed by value
// because they must survive the wait. Unsaved marks are not checked here, since save() itself
// arrives with them; a register that is locked or busy makes the call end without a message.
QCoro::Task<void> SbaActivityPage::mutate(QString action, QJsonObject values) {
    if (!editable() || m_busy)
        co_return;
    std::function<QCoro::Task<void>()> work = [this, action, values]() -> QCoro::Task<void> {
        QPointer<SbaActivityPage> self(this);
        assessment::SbaRegisterService service;
        // Read when the request is sent, so the change carries the revision of the register on the
        // page.
        const QJsonValue revision = m_register.value(QStringLiteral("revision"));
        const QJsonObject reply = co_await service.change(m_periodId, action, values, revision);
        if (!self)
            co_return;
        // If the request throws, neither this nor the message is reached: the typed marks and
        // m_unsaved stay, and the user can try again.
        accept(reply);
        SnackBar::show(this, action == u"apply"
                                 ? QStringLiteral("SBA /30 scores transferred to Mark Entry. "
                                                  "Examination marks are unchanged.")
                                 : QStringLiteral("Activity register saved."));
    };
    co_await whileBusy(std::move(work));
}

// Checks every field first and sends only when all are valid, so one bad mark means that nothing
// is stored. The request holds a row for each learner, changed or not.
QCoro::Task<void> SbaActivityPage::save() {
    const std::optional<QJsonObject> chosen = activity();
    if (!chosen)
        co_return;
    const double maximum = numberOf(chosen->value(QStringLiteral("max_score")));
    QJsonArray rows;
    for (const QJsonValue& row : learners()) {
        const QJsonObject learner = row.toObject();
        const QJsonValue learnerId = learner.value(QStringLiteral("student_id"));
        const QLineEdit* field = m_fields.value(idText(learnerId));
        const QString text = field ? TabularParser::trim(field->text()) : QString();
        // Blank and zero are kept apart: an empty field is sent as null, a missing mark, while a
        // typed 0 is sent as the number 0. A learner without a field counts as blank.
        QJsonValue score = QJsonValue::Null;
        if (!text.isEmpty()) {
            const std::optional<double> mark = assessment::sba_rules::markWithin(text, maximum);
            if (!mark) {
                m_error = QStringLiteral("Enter a mark between 0 and ") +
                          assessment::mark_rules::decimalText(maximum) +
                          QStringLiteral(" with up to two decimals for ") +
                          textOf(learner, QStringLiteral("full_name")) + QStringLiteral(".");
                // Needed here because whileBusy() has not been entered, so nothing else would show
                // the message. The first invalid mark ends the check.
                refresh();
                co_return;
            }
            score = *mark;
        }
        // The id goes back as the JSON value it came as, not in the text form used for the hash.
        rows.append(QJsonObject{{QStringLiteral("student_id"), learnerId},
                                {QStringLiteral("score"), score}});
    }
    const QJsonObject values{{QStringLiteral("activity_id"), chosen->value(QStringLiteral("id"))},
                             {QStringLiteral("rows"), rows}};
    co_await mutate(QStringLiteral("save_scores"), values);
}

// Does not go through mutate(): the request runs as the dialog's save action, so an exception goes
// to the dialog and not to this page's error line.
QCoro::Task<void> SbaActivityPage::add() {
    if (!editable() || m_busy)
        co_return;
    QPointer<SbaActivityPage> self(this);
    // Captures a guarded pointer and a copy of the period id instead of this, as the dialog may
    // call it after the page has gone.
    SbaActivityDialog::Save save =
        [self, periodId = m_periodId](NewSbaActivity chosen) -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QJsonObject values{{QStringLiteral("title"), chosen.title},
                                 {QStringLiteral("kind"), chosen.kind},
                                 {QStringLiteral("max_score"), chosen.maximum}};
        // Taken when "Add" is pressed, not when the dialog was opened, so it matches the register
        // held at that moment.
        const QJsonValue revision = self->m_register.value(QStringLiteral("revision"));
        const QJsonObject reply = co_await assessment::SbaRegisterService().change(
            periodId, QStringLiteral("add"), values, revision);
        if (self)
            self->accept(reply);
    };
    auto* dialog = new SbaActivityDialog(this, std::move(save));
    // The order matters: the page is tested after the wait for the dialog, right before it is
    // used.
    if (co_await dialog->run() == QDialog::Accepted && self)
        SnackBar::show(this, QStringLiteral("Activity register saved."));
}

QCoro::Task<bool> SbaActivityPage::confirm(QString title, QString text) {
    co_return co_await DialogBase::ask(this, title, text, QStringLiteral("Confirm"));
}

// The activity is copied before the question is asked, so the answer applies to that one whatever
// is selected afterwards. Whether the register is still editable and idle is checked again in
// mutate().
QCoro::Task<void> SbaActivityPage::exclude() {
    const std::optional<QJsonObject> chosen = activity();
    if (!chosen || !editable() || m_busy || m_unsaved)
        co_return;
    QPointer<SbaActivityPage> self(this);
    const bool confirmed = co_await confirm(
        QStringLiteral("Exclude this activity?"),
        QStringLiteral("Its marks will be retained in history but excluded from SBA totals. You "
                       "must transfer the recalculated totals again."));
    if (!confirmed || !self)
        co_return;
    const QJsonObject values{{QStringLiteral("activity_id"), chosen->value(QStringLiteral("id"))}};
    co_await mutate(QStringLiteral("archive"), values);
}

// Asks first and leaves the check for an editable, idle register to mutate(). That every learner
// has a total is required only by the enabled state of the button in refresh().
QCoro::Task<void> SbaActivityPage::transfer() {
    QPointer<SbaActivityPage> self(this);
    const bool confirmed = co_await confirm(
        QStringLiteral("Transfer SBA scores?"),
        QStringLiteral("Replace the SBA /30 marks for this class subject with the calculated "
                       "activity totals? Examination marks will be kept."));
    if (!confirmed || !self)
        co_return;
    // No values go along: the calculated totals are not sent, only the period, the action and the
    // revision.
    co_await mutate(QStringLiteral("apply"), QJsonObject());
}

QCoro::Task<void> SbaActivityPage::importScores() {
    if (!editable() || m_busy || m_unsaved || !activity())
        co_return;
    // Selection and revision are noted before the first wait, as the state that the import is
    // valid for.
    const QString selected = *m_selectedId;
    const QJsonValue revision = m_register.value(QStringLiteral("revision"));
    QPointer<SbaActivityPage> self(this);
    // Importing does not make the page busy: whatever changed while the user chose the file or
    // looked at the preview voids the import.
    const auto moved = [&] {
        return m_busy || m_unsaved || m_selectedId != selected ||
               m_register.value(QStringLiteral("revision")) != revision;
    };
    try {
        const std::optional<TabularRows> rows = co_await pickImportRows(this);
        // No rows means that there is nothing to import, and the method ends without a message.
        if (!rows || !self)
            co_return;
        // Caught at the end of this method, so the text appears in the error line like any other
        // failed import.
        if (moved())
            throw FormatError(registerChanged);
        // Dereferenced without a test because the check at the top found the activity and moved()
        // has just ruled out another selection or revision.
        const QJsonObject chosen = *activity();
        const QString title = textOf(chosen, QStringLiteral("title"));
        const QJsonValue maximum = chosen.value(QStringLiteral("max_score"));
        const QList<assessment::SbaScoreRow> scores =
            assessment::SbaScoreImport::validate(*rows, learners(), title, numberOf(maximum));
        // The preview and the request are filled from the same validated scores, so what the user
        // confirms is what is sent.
        QList<TabularRecord> preview;
        QJsonArray sent;
        for (const assessment::SbaScoreRow& score : scores) {
            preview.append(TabularRecord(
                {{QStringLiteral("student_code"), score.studentCode},
                 {QStringLiteral("name"), score.fullName},
                 {QStringLiteral("score"), assessment::mark_rules::decimalText(score.score)}}));
            // Only learners with a score in the file get a row, unlike in save(), which lists
            // every learner and sends blanks as null.
            sent.append(QJsonObject{{QStringLiteral("student_id"), score.studentId},
                                    {QStringLiteral("score"), score.score}});
        }
        const QString message =
            QStringLiteral("Activity: ") + title + QStringLiteral(" /") + plainNumber(maximum) +
            QStringLiteral(". These scores replace only the listed learners’ marks for this "
                           "activity. Blank cells and learners omitted from the file keep their "
                           "existing marks. Examination scores are unchanged.");
        const bool confirmed = co_await confirmImport(this, preview, message);
        // The page is tested before moved(), which reads its members and must not run once it is
        // destroyed.
        if (!confirmed || !self || moved())
            co_return;
        const QJsonObject values{
            {QStringLiteral("activity_id"), chosen.value(QStringLiteral("id"))},
            {QStringLiteral("rows"), sent}};
        co_await mutate(QStringLiteral("save_scores"), values);
    } catch (...) {
        if (!self)
            co_return;
        // m_busy is left alone, because the import never set it. Errors of the request itself were
        // already handled inside mutate().
        m_error = FriendlyError::message(std::current_exception());
        refresh();
    }
}

// Reads the register anew before writing the workbook, so that the learners and the maximum in it
// are current. The page stays busy until the file is saved or the user cancels.
QCoro::Task<void> SbaActivityPage::downloadTemplate() {
    if (!editable() || m_busy || m_unsaved || !activity() || learners().isEmpty())
        co_return;
    // The selection is captured now, because accept() may move it to another activity when the old
    // one has disappeared.
    std::function<QCoro::Task<void>()> work = [this,
                                               selected = m_selectedId]() -> QCoro::Task<void> {
        QPointer<SbaActivityPage> self(this);
        assessment::SbaRegisterService service;
        const QJsonObject reply = co_await service.read(m_periodId);
        if (!self)
            co_return;
        // Taken over before the check below, so the page shows the new state even when the
        // template is refused.
        accept(reply);
        const std::optional<QJsonObject> chosen = activity();
        if (m_selectedId != selected || !chosen || !editable())
            throw FormatError(QStringLiteral("This activity changed or is locked. Refresh the "
                                             "register before downloading."));
        const QString title = textOf(*chosen, QStringLiteral("title"));
        const QByteArray workbook = assessment::SbaScoreTemplate::create(
            title, learners(), numberOf(chosen->value(QStringLiteral("max_score"))));
        const ui::FileDialogRequest request{QStringLiteral("Save SBA score template"),
                                            assessment::sba_rules::templateFileName(title),
                                            {documents::saveFilterFor(QStringLiteral("x.xlsx"))}};
        std::optional<QString> path = importFileDialogs().saveFile(this, request);
        if (!path)
            co_return;
        // Adds the ending only where the name has none: "scores" becomes "scores.xlsx", while
        // "scores.xls" stays as typed.
        if (QFileInfo(*path).suffix().isEmpty())
            path = *path + QStringLiteral(".xlsx");
        documents::writeFileAtomically(*path, workbook);
    };
    co_await whileBusy(std::move(work));
}

// Does nothing while a request is running; otherwise the page closes at once or after the user
// agrees to drop unsaved marks.
QCoro::Task<void> SbaActivityPage::back() {
    if (m_busy)
        co_return;
    QPointer<SbaActivityPage> self(this);
    const bool discarded = co_await discardUnsaved();
    // Emitted from the event loop, after this coroutine and the event that started it have ended,
    // so a receiver may delete the page. With the page as context, the timer does nothing if the
    // page is destroyed before.
    if (discarded && self)
        QTimer::singleShot(0, this, [this] { emit closed(); });
}

QCoro::Task<bool> SbaActivityPage::mayLeave() {
    return discardUnsaved();
}

// True means that leaving is fine: there was nothing unsaved, or the user gave it up. If the page
// was destroyed during the question, the answer is false.
QCoro::Task<bool> SbaActivityPage::discardUnsaved() {
    if (!m_unsaved)
        co_return true;
    QPointer<SbaActivityPage> self(this);
    const bool discard = co_await confirm(QStringLiteral("Discard unsaved activity marks?"),
                                          QStringLiteral("These changes have not been saved."));
    if (!discard || !self)
        co_return false;
    // Cleared so that a further check on the way out does not ask again. The typed text remains in
    // the fields until they are rebuilt.
    m_unsaved = false;
    co_return true;
}

void SbaActivityPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // back() returns at its first wait, so the key event ends here while the question may
        // still be open.
        back();
        return;
    }
    WorkspacePage::keyPressEvent(event);
}

// Sets the state of the controls from the members and changes no data, so it can be called again
// at any time. Code that changes m_busy, m_unsaved, m_error or m_register has to call it
// afterwards, or the page shows the old state.
void SbaActivityPage::refresh() {
    const bool open = editable();
    // Actions that bring in a new register need this: accept() rebuilds the fields and would drop
    // marks typed but not saved.
    const bool idle = !m_busy && !m_unsaved;
    const QJsonArray all = activities();
    const QJsonArray everyone = learners();
    const bool selected = activity().has_value();
    // Starts as false for an empty class, so there is nothing to transfer. After that a single
    // learner without a total is enough to keep the transfer disabled.
    bool everyTotal = !everyone.isEmpty();
    for (const QJsonValue& row : everyone) {
        const QJsonValue sba = row.toObject().value(QStringLiteral("sba"));
        everyTotal = everyTotal && !sba.isNull() && !sba.isUndefined();
    }

    m_progress->setVisible(m_busy);
    m_errorText->setText(m_error);
    m_errorText->setVisible(!m_error.isEmpty());
    m_refresh->setVisible(!m_error.isEmpty());
    // The button appears only with an error and stays greyed out while marks are unsaved, because
    // loading would replace them.
    m_refresh->setEnabled(idle);
    // Waits for a register, since a missing "supported" would read as false and show the warning
    // during the first load.
    m_unsupported->setVisible(m_hasRegister &&
                              !m_register.value(QStringLiteral("supported")).toBool());
    m_locked->setVisible(m_hasRegister &&
                         m_register.value(QStringLiteral("status")).toString() != u"open");
    m_addButton->setEnabled(open && idle);
    m_templateButton->setEnabled(open && idle && selected && !everyone.isEmpty());
    m_importButton->setEnabled(open && idle && selected);
    // The one action that needs unsaved marks instead of forbidding them.
    m_saveButton->setEnabled(open && !m_busy && m_unsaved && !everyone.isEmpty());
    m_transferButton->setEnabled(open && idle && !all.isEmpty() && everyTotal);
    // Compares the revision last transferred with the current one: 4 against 5 shows the note, 5
    // against 5 hides it. A register without an applied revision counts as not transferred.
    m_notTransferred->setVisible(m_hasRegister && !all.isEmpty() &&
                                 m_register.value(QStringLiteral("applied_revision")) !=
                                     m_register.value(QStringLiteral("revision")));
    m_unsavedNote->setVisible(m_unsaved);
    m_noActivities->setVisible(m_hasRegister && all.isEmpty());
    m_choiceRow->setVisible(!all.isEmpty());
    m_activityChoice->setEnabled(idle);
    m_excludeButton->setVisible(selected);
    m_excludeButton->setEnabled(open && idle);
    m_noLearners->setVisible(m_hasRegister && everyone.isEmpty());
    // Fields are locked during a request, because text typed then would be lost when the reply
    // rebuilds them.
    for (QLineEdit* field : std::as_const(m_fields))
        field->setEnabled(open && !m_busy);
}

} // namespace velmora::app
