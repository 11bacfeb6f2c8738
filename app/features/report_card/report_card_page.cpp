/*
 * Runs the report card page: it reads terms, learners and one report at a time from ReportService,
 * draws them, and sends detail edits, publishing and printing on their way. load() fills the page
 * at the start and on reload; changeTerm() and chooseLearner() change the choice and lead into
 * buildReport(), which replaces m_report and has showReport() draw it. Learner lists and reports
 * each have a LatestRequest, so a reply overtaken by a newer request can be dropped. The flags
 * m_reportLoading, m_saving, m_publishing and m_batchRunning mark work under way. updateActions()
 * turns them and m_report into the state of the buttons, so it has to run after any of them
 * changes.
 */
#include "app/features/report_card/report_card_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/reports/report_card_pdf_service.h"
#include "app/core/reports/report_card_rules.h"
#include "app/core/reports/report_service.h"
#include "app/features/report_card/class_reports_dialog.h"
#include "app/features/report_card/report_card_views.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/document_output.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/documents/document_presenter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <memory>

namespace velmora::app {

namespace {

using theme::TextRole;
using theme::Tone;

// The header's actions sit beside the title from this page width, and the learner's photo beside
// the name; the subject column is wider from the second.
constexpr int sideBySideWidth = breakpoint::row(760);
// Passed through breakpoint::row like the width above, and compared with the page's width, not
// with that of the table. Crossing it widens the subject column from 160 to 210.
constexpr int wideSubjectsWidth = breakpoint::row(800);

// Thrown by printClassReports() when no batch brought back a single report, so it reaches the user
// by the same path as any other failure there.
const QString noReportsReady =
    QStringLiteral("No report cards are ready. Approve every required subject first.");

// Turns a Latin-1 literal into the QString that JSON lookups take.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The icon's colour is fixed when the button is made; updateActions() sets a new icon on the
// publish button because that one changes with the report.
QPushButton* actionButton(const QString& text, const QString& iconName, theme::ButtonStyle style,
                          Tone iconTone) {
    QPushButton* button = theme::button(text, style);
    button->setIcon(theme::icon(iconName, theme::toneColour(iconTone)));
    return button;
}

// The caption above a box is a separate widget, so the label is also given to the box itself as
// its accessible name.
QComboBox* dropDown(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    // The box asks for room for 12 characters whatever its items hold, so a long learner or term
    // label cannot push the selector row wider than the page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

// A box that lines up with the cards around it, whose shadows take room at their sides.
QWidget* alignedWithCards(QWidget* box) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    const QMargins shadow = GlassCard::shadowMargins();
    // Only the sides are inset; the height of the box and its distance to its neighbours stay as
    // the surrounding layout sets them.
    layout->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
    layout->addWidget(box);
    return frame;
}

// Reads the id out of a nested object of the report: with "student" and a report holding
// {"student": {"id": "s1"}} it gives "s1". A missing part becomes an empty object, so the lookup
// itself cannot fail.
QString idOfReport(const QJsonObject& report, const char* part) {
    return textOf(report.value(QLatin1String(part)).toObject().value(key("id")));
}

} // namespace

// Builds the lasting frame of the page: header actions, selectors, placeholder and an empty
// workspace. Everything that depends on a report is made later by showReport() inside m_workspace.
ReportCardPage::ReportCardPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_classPdf(actionButton(QStringLiteral("Class report PDF"), QStringLiteral("content_copy"),
                              theme::ButtonStyle::Outlined, Tone::Accent))
    , m_publish(theme::button(QStringLiteral("Publish")))
    , m_print(actionButton(QStringLiteral("Print / PDF"), QStringLiteral("print"),
                           theme::ButtonStyle::Outlined, Tone::Accent))
    , m_termBox(dropDown(QStringLiteral("Academic term")))
    , m_learnerBox(dropDown(QStringLiteral("Learner")))
    , m_yearLine(theme::label(QString(), TextRole::BodySmall, Tone::Secondary))
    , m_refresh(actionButton(QStringLiteral("Refresh report"), QStringLiteral("refresh"),
                             theme::ButtonStyle::Outlined, Tone::Accent))
    , m_workspace(new QVBoxLayout)
    , m_subjects(report_card_views::subjectsBox()) {
    // The subjects box is made once and goes into a new card at each redraw, so it has to outlive
    // the card it sat in before.
    keepAcrossRedraws(m_subjects, this);
    // Header: the title and, while a report is shown, its actions, beside the title where they
    // fit on one line and wrapping under it elsewhere.
    setSubtitle(QStringLiteral("Create, review, publish and print polished learner reports from "
                               "approved term results."));
    setActionsBesideFrom(sideBySideWidth);
    for (QPushButton* action : {m_classPdf, m_publish, m_print}) {
        addAction(action);
        // There is no report yet, so the actions start hidden; updateActions() shows them once
        // m_report is filled.
        action->hide();
    }

    // The selectors.
    auto* selectors = new QWidget;
    auto* selectorColumn = new QVBoxLayout(selectors);
    selectorColumn->setContentsMargins(0, 0, 0, 0);
    selectorColumn->setSpacing(12);
    auto* choices = new ResponsiveRow(sideBySideWidth, 12);
    // The row is measured by the page's width, not by its own, which is smaller by the card's
    // padding. That keeps the selectors on the same breakpoint as isWide() and the header's
    // actions.
    choices->setMeasure([this] { return width(); });
    choices->addPart(captioned(QStringLiteral("Academic term"), m_termBox), 1, Qt::AlignTop);
    auto* learnerBlock = new QWidget;
    auto* learnerColumn = new QVBoxLayout(learnerBlock);
    learnerColumn->setContentsMargins(0, 0, 0, 0);
    learnerColumn->setSpacing(6);
    learnerColumn->addWidget(captioned(QStringLiteral("Learner"), m_learnerBox));
    learnerColumn->addWidget(m_yearLine);
    // The learner block is taller than the term block whenever the year line shows; aligning both
    // to the top keeps their captions and boxes level.
    choices->addPart(learnerBlock, 1, Qt::AlignTop);
    selectorColumn->addWidget(choices);
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addWidget(m_refresh);
    refreshRow->addStretch(1);
    selectorColumn->addLayout(refreshRow);

    m_placeholder = paddedCard(
        theme::label(QStringLiteral("Select a learner and term to open the report card."),
                     TextRole::Body, Tone::Secondary),
        22);
    auto* workspace = new QWidget;
    // m_workspace was created without a parent, and this call gives it its owner. It stays in
    // place for the life of the page, and showReport() only exchanges what is in it.
    workspace->setLayout(m_workspace);
    m_workspace->setContentsMargins(0, 0, 0, 0);
    m_workspace->setSpacing(12);

    body()->addWidget(paddedCard(selectors, 18));
    body()->addWidget(m_placeholder);
    body()->addWidget(workspace);

    // Qt emits activated only for a choice made by the user, so refilling the boxes in
    // showSelectors() starts no request. It also comes when the current entry is picked again,
    // which then reads that term anew.
    connect(m_termBox, &QComboBox::activated, this, [this](int index) {
        const QString termId = m_termBox->itemData(index).toString();
        if (!termId.isEmpty())
            changeTerm(termId);
    });
    connect(m_learnerBox, &QComboBox::activated, this, [this](int index) {
        const QString learnerId = m_learnerBox->itemData(index).toString();
        if (!learnerId.isEmpty())
            chooseLearner(learnerId);
    });
    // Refresh builds the report for the current choice again, with the loader on, so the button
    // itself shows "Loading…" and stays disabled until the reply.
    sendOnPress(m_refresh, [this] { return buildReport(true); });
    sendOnPress(m_publish, [this] { return togglePublish(); });
    sendOnPress(m_print, [this] { return printReport(); });
    sendOnPress(m_classPdf, [this] { return printClassReports(); });
    setReload([this] { load(); });
    // Comes last because load() ends in showSelectors() and updateActions(), which use the widgets
    // made above.
    load();
}

// Tells showReport() whether the photo goes beside the name. It uses the same width as
// resizeEvent(), which redraws when this answer changes.
bool ReportCardPage::isWide() const {
    return width() >= sideBySideWidth;
}

void ReportCardPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    const bool wide = event->size().width() >= sideBySideWidth;
    const bool wideSubjects = event->size().width() >= wideSubjectsWidth;
    const bool oldWide = event->oldSize().width() >= sideBySideWidth;
    const bool oldWideSubjects = event->oldSize().width() >= wideSubjectsWidth;
    // The report is redrawn only when the width crosses one of the two breakpoints, not at each
    // step of a drag. Passing false leaves the text typed into the detail fields alone.
    if (!m_report.isEmpty() && (wide != oldWide || wideSubjects != oldWideSubjects))
        showReport(false);
}

// The terms, the chosen term's learners and the first learner's report, read while the page
// shows that it loads.
QCoro::Task<void> ReportCardPage::load() {
    struct Loaded {
        QJsonArray terms;
        bool canManage = false;
        QString termId;
        // Stays unset when there is no term to read learners for, which is different from a term
        // whose list is empty: unset leaves m_learners as it was, an empty list replaces it.
        std::optional<QJsonArray> learners;
        QString learnerId;
        QJsonObject report;
        QString reportFailure;
    };
    // The read works on copies of the chosen ids and of today's date and does not capture the
    // page, so a choice made while it waits cannot mix into its result.
    Read<Loaded> read = [termId = m_termId, learnerId = m_learnerId,
                         today = Clock::today()]() -> QCoro::Task<Loaded> {
        reports::ReportService service;
        // The term list and the learners of the term the card opens on go out together; the
        // backend's choice of that term is checked against the list's.
        QCoro::Task<std::tuple<QJsonArray, bool, reports::TermLearners>> first =
            whenAll(service.terms(), service.canManage(),
                    service.termLearners(
                        termId.isEmpty() ? std::nullopt : std::optional<QString>(termId), today));
        Loaded loaded;
        reports::TermLearners opened;
        std::tie(loaded.terms, loaded.canManage, opened) = co_await std::move(first);
        // A term chosen before a reload is kept. Only without one do the rules pick the current
        // term from the list and today's date.
        loaded.termId = termId.isEmpty()
                            ? reports::report_card_rules::currentTermId(loaded.terms, today)
                            : termId;
        loaded.learnerId = learnerId;
        if (!loaded.termId.isEmpty()) {
            // The learners that came with the first round are used when they belong to the term
            // settled on. If the backend opened another term, its list would name the wrong
            // learners, so a second request reads the right one.
            if (opened.termId == loaded.termId)
                loaded.learners = opened.learners;
            else
                loaded.learners = co_await service.studentsForTerm(loaded.termId);
            // The first learner is taken only when none was chosen before, so a reload stays on
            // the learner in view.
            if (loaded.learnerId.isEmpty() && !loaded.learners->isEmpty())
                loaded.learnerId =
                    textOf(loaded.learners->first().toObject().value(key("student_id")));
        }
        if (!loaded.learnerId.isEmpty() && !loaded.termId.isEmpty()) {
            // A failing report is caught here and carried along as text. Let through, it would
            // fail the whole read, and the terms and learners that did arrive would be lost with
            // it.
            try {
                loaded.report = co_await service.buildReport(loaded.learnerId, loaded.termId);
            } catch (const std::exception& error) {
                loaded.reportFailure = FriendlyError::message(error);
            }
        }
        co_return loaded;
    };
    QString reportFailure;
    // The failure is captured by reference to a local of load(), which lives in the coroutine's
    // frame while load() waits for this to be applied.
    Apply<Loaded> apply = [this, &reportFailure](Loaded loaded) {
        // Lists and reports still on their way are older than these.
        m_learnerLoads.invalidate();
        m_reportLoads.invalidate();
        m_terms = loaded.terms;
        m_canManage = loaded.canManage;
        m_termId = loaded.termId;
        if (loaded.learners)
            m_learners = *loaded.learners;
        m_learnerId = loaded.learnerId;
        // An empty report leaves m_report and the drawing as they were, so a failed rebuild on
        // reload does not wipe the card in view.
        if (!loaded.report.isEmpty()) {
            m_report = loaded.report;
            showReport();
        }
        reportFailure = loaded.reportFailure;
    };
    // The page can be closed during the wait; the guarded pointer turns null then, and nothing
    // below may touch a member.
    QPointer<ReportCardPage> self(this);
    co_await loadLatest<Loaded>(std::move(read), std::move(apply));
    if (!self)
        co_return;
    // Told after the load, which clears the banner when the lists came.
    if (!reportFailure.isEmpty())
        showError(reportFailure);
    showSelectors();
    updateActions();
}

QCoro::Task<void> ReportCardPage::changeTerm(QString termId) {
    // The old term's learner, list and report are dropped before the request goes out, so no
    // action can pair the new term with a learner or report of the old one while the list is on
    // its way.
    m_termId = termId;
    m_learnerId.clear();
    m_report = {};
    m_learners = {};
    m_reportLoads.invalidate();
    // A build overtaken by the invalidate above returns before it resets this flag, so it has to
    // be cleared here or the refresh button would stay on "Loading…".
    m_reportLoading = false;
    showError({});
    showSelectors();
    // With m_report empty this takes the old card away and brings back the placeholder.
    showReport();
    updateActions();
    const LatestRequest::Ticket ticket = m_learnerLoads.next();
    try {
        const QJsonArray learners = co_await reports::ReportService().studentsForTerm(termId);
        // If another term was picked meanwhile, that call has taken a newer ticket and this list
        // is for a term no longer chosen.
        if (!ticket.isLatest())
            co_return;
        m_learners = learners;
        // In a term without learners m_learnerId stays empty, buildReport() returns at once and
        // the placeholder remains.
        if (!m_learners.isEmpty())
            m_learnerId = textOf(m_learners.first().toObject().value(key("student_id")));
        showSelectors();
        updateActions();
        co_await buildReport(false);
    } catch (const std::exception& error) {
        if (ticket.isLatest())
            showError(FriendlyError::message(error));
    }
}

QCoro::Task<void> ReportCardPage::chooseLearner(QString learnerId) {
    // The report of the previous learner stays in view until the new one arrives; only the refresh
    // button shows that something is loading.
    m_learnerId = learnerId;
    co_await buildReport(true);
}

// Every build takes a ticket; a reply is shown only while its ticket is the latest, so a slow
// reply for a learner chosen earlier never fills the page of the learner chosen since.
QCoro::Task<void> ReportCardPage::buildReport(bool showLoader) {
    if (m_learnerId.isEmpty() || m_termId.isEmpty())
        co_return;
    // Taken after the check for empty ids, so a call that sends nothing does not cancel a build
    // already on its way.
    const LatestRequest::Ticket ticket = m_reportLoads.next();
    const QString learnerId = m_learnerId;
    const QString termId = m_termId;
    if (showLoader) {
        m_reportLoading = true;
        updateActions();
    }
    try {
        const QJsonObject report = co_await reports::ReportService().buildReport(learnerId, termId);
        // An overtaken build leaves the flag and the buttons alone as well, since they now belong
        // to the newer one.
        if (!ticket.isLatest())
            co_return;
        m_report = report;
        showError({});
        showReport();
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        showError(FriendlyError::message(error));
    }
    // Reached after success and after failure, but only by the latest build. It also clears the
    // loader of an older build that this one overtook, even when this one was started without a
    // loader.
    m_reportLoading = false;
    updateActions();
}

// The details are written for the learner and term of the report shown, whose details the fields
// hold, even when another learner has been chosen since and is still loading.
QCoro::Task<void> ReportCardPage::saveDetails() {
    if (m_report.isEmpty() || !m_editor || m_saving)
        co_return;
    QPointer<ReportCardPage> self(this);
    const QString learnerId = idOfReport(m_report, "student");
    const QString termId = idOfReport(m_report, "term");
    // The fields are read before the wait, so what is typed while the save is under way is not
    // part of it.
    const QJsonObject values = m_editor->values();
    m_saving = true;
    updateActions();
    try {
        co_await reports::ReportService().saveDetails(learnerId, termId, values);
        if (!self)
            co_return;
        // The report is built again so that it shows what the backend now holds. buildReport()
        // reports its own failures, so the message below still stands when only the rebuild
        // failed: the save itself went through.
        co_await buildReport(false);
        if (self)
            SnackBar::show(this, QStringLiteral("Report details saved."));
    } catch (const std::exception& error) {
        if (self)
            SnackBar::showError(this, FriendlyError::message(error));
    }
    if (!self)
        co_return;
    // Placed after the try block so that a failed save also frees the Save button.
    m_saving = false;
    updateActions();
}

// A report that is not ready cannot be published, but a published one can always be withdrawn,
// also after its results were reopened.
QCoro::Task<void> ReportCardPage::togglePublish() {
    if (m_report.isEmpty() || m_publishing)
        co_return;
    // Settled once, before the wait: m_report may be replaced meanwhile, and the request and the
    // message after it must speak of the same change.
    const bool published = reports::report_card_rules::isPublished(m_report);
    if (!published && !reports::report_card_rules::isReady(m_report)) {
        SnackBar::showError(this,
                            QStringLiteral("All class-subject results must be approved before the "
                                           "report can be published."));
        co_return;
    }
    QPointer<ReportCardPage> self(this);
    const QString learnerId = idOfReport(m_report, "student");
    const QString termId = idOfReport(m_report, "term");
    m_publishing = true;
    updateActions();
    try {
        reports::ReportService service;
        if (published)
            co_await service.unpublish(learnerId, termId);
        else
            co_await service.publish(learnerId, termId);
        if (!self)
            co_return;
        SnackBar::show(this, published ? QStringLiteral("Report card unpublished.")
                                       : QStringLiteral("Report card published."));
        // The button's wording follows m_report, so it turns from "Publish" to "Unpublish" only
        // once the rebuilt report says so.
        co_await buildReport(false);
    } catch (const std::exception& error) {
        if (self)
            SnackBar::showError(this, FriendlyError::message(error));
    }
    if (!self)
        co_return;
    m_publishing = false;
    updateActions();
}

// The print dialog gets the card as it is drawn into the PDF, on A4 whatever format it names.
QCoro::Task<void> ReportCardPage::printReport() {
    if (m_report.isEmpty())
        co_return;
    // Checked here as well as in updateActions(), which disables the button for a report that is
    // not ready.
    if (!reports::report_card_rules::isReady(m_report)) {
        SnackBar::showError(this,
                            QStringLiteral("Approve all subject results before printing the final "
                                           "report card."));
        co_return;
    }
    QPointer<ReportCardPage> self(this);
    // The PDF service takes a list of reports, so a single card goes in as a list of one.
    const QJsonArray reports{m_report};
    try {
        // Shared ownership lets the paint function and any copy of it use the same sheets, and
        // keeps them alive for as long as one of those exists, beyond this block if need be.
        auto sheets = std::make_shared<std::vector<reports::ReportCardSheet>>(
            co_await reports::ReportCardPdfService().sheets(reports));
        if (!self)
            co_return;
        documents::DocumentPresenter::PagePainter paint = [sheets](QPagedPaintDevice& device) {
            reports::ReportCardPdfService::paint(device, *sheets);
        };
        co_await documentPresenter().printPages(
            printJobName, reports::ReportCardPdfService::documentTitle, std::move(paint), this);
    } catch (const std::exception& error) {
        if (self)
            SnackBar::showError(this, FriendlyError::message(error));
    }
}

QCoro::Task<void> ReportCardPage::printClassReports() {
    if (m_termId.isEmpty() || m_batchRunning)
        co_return;
    const QList<std::pair<QString, QString>> classes =
        reports::report_card_rules::classesOf(m_learners);
    // Without a class among the term's learners there is nothing to ask, so no dialog opens.
    if (classes.isEmpty())
        co_return;
    QPointer<ReportCardPage> self(this);
    // The term and its learners are copied before the dialog opens, so the class picked is matched
    // against the list it was offered from.
    const QString termId = m_termId;
    const QJsonArray learners = m_learners;
    const std::optional<QString> classId = co_await askClassForReports(this, classes);
    if (!classId || !self)
        co_return;
    const QStringList ids = reports::report_card_rules::learnerIdsOf(learners, *classId);
    // What an earlier batch reported no longer stands once this one starts.
    showError({});
    m_batchRunning = true;
    updateActions();
    try {
        reports::ReportService service;
        QJsonArray collected;
        qsizetype skipped = 0;
        const int count = static_cast<int>(ids.size());
        // The learners go out in slices, one request after the other. If batchSize were 20, 45 ids
        // would go out at offsets 0, 20 and 40; mid() stops at the end of the list, so the last
        // slice holds 5. A class without ids sends nothing and ends at the empty check below.
        for (int offset = 0; offset < count; offset += reports::report_card_rules::batchSize) {
            if (!self)
                co_return;
            // Set before each request, because updateActions() shows this text on the class button
            // for as long as the batch runs.
            m_batchProgress = reports::report_card_rules::batchProgress(offset, count);
            updateActions();
            const QJsonObject reply = co_await service.batchReports(
                termId, *classId, ids.mid(offset, reports::report_card_rules::batchSize));
            for (const QJsonValue& report : reply.value(key("reports")).toArray())
                collected.append(report);
            skipped += reply.value(key("skipped")).toArray().size();
        }
        if (!self)
            co_return;
        // One PDF is made of all the batches, so the check waits until the last one: a slice whose
        // learners were all skipped is no failure while another brought reports.
        if (collected.isEmpty())
            throw FormatError(noReportsReady);
        const QByteArray pdf = co_await reports::ReportCardPdfService().buildBatch(collected);
        if (!self)
            co_return;
        co_await documentPresenter().save(pdf, classFileName, this);
        if (self)
            SnackBar::show(this, QStringLiteral("%1 report cards prepared. %2 learners skipped "
                                                "because results are incomplete.")
                                     .arg(collected.size())
                                     .arg(skipped));
    } catch (const std::exception& error) {
        if (self)
            showError(FriendlyError::message(error));
    }
    if (!self)
        co_return;
    // The early returns above happen only when the page is gone; success and failure both come
    // through here and free the button.
    m_batchRunning = false;
    updateActions();
}

// Refills both boxes from m_terms and m_learners and marks the chosen ids. It changes no choice
// itself, so it can be called after any change to those members.
void ReportCardPage::showSelectors() {
    {
        const QSignalBlocker quiet(m_termBox);
        m_termBox->clear();
        for (const QJsonValue& term : m_terms)
            m_termBox->addItem(reports::report_card_rules::termLabel(term.toObject()),
                               textOf(term.toObject().value(key("id"))));
        // findData() gives -1 for an id that is not in the list, which leaves the box without a
        // selection instead of naming a term that is not the chosen one.
        m_termBox->setCurrentIndex(m_termBox->findData(m_termId));
    }
    {
        const QSignalBlocker quiet(m_learnerBox);
        m_learnerBox->clear();
        for (const QJsonValue& learner : m_learners)
            m_learnerBox->addItem(reports::report_card_rules::learnerLabel(learner.toObject()),
                                  textOf(learner.toObject().value(key("student_id"))));
        m_learnerBox->setCurrentIndex(m_learnerBox->findData(m_learnerId));
    }
    // The year comes from the chosen term's own row; without a match or a year name the line is
    // hidden, not left with a bare caption.
    QString yearName;
    for (const QJsonValue& term : m_terms) {
        if (textOf(term.toObject().value(key("id"))) == m_termId)
            yearName = textOf(rowOf(term.toObject(), key("academic_years")).value(key("name")));
    }
    m_yearLine->setText(QStringLiteral("Academic year: ") + yearName);
    m_yearLine->setVisible(!yearName.isEmpty());
}

void ReportCardPage::showReport(bool fillDetails) {
    m_placeholder->setVisible(m_report.isEmpty());
    // The editor is lifted out before the workspace is cleared, so it is not cleared away with the
    // old card and keeps its text for a redraw of the same report.
    if (m_editor)
        m_editor->setParent(nullptr);
    parts::clear(m_workspace);
    if (m_report.isEmpty()) {
        // Deleting it also sets the guarded pointer to null, so saveDetails() and updateActions()
        // see that there is no editor and the next report gets a fresh one.
        delete m_editor;
        updateActions();
        return;
    }
    if (!m_editor) {
        m_editor = new ReportDetailsEditor;
        connect(m_editor, &ReportDetailsEditor::saveRequested, this, [this] { saveDetails(); });
    }
    // A new report fills the fields; a new layout of the same report keeps what was typed.
    if (fillDetails)
        m_editor->showDetails(m_report.value(key("details")).toObject());
    QWidget* banner = alignedWithCards(report_card_views::readinessBanner(m_report));
    m_workspace->addWidget(banner);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(report_card_views::learnerIdentity(m_report, isWide()));
    column->addWidget(
        report_card_views::subjectResults(m_report, width() >= wideSubjectsWidth, m_subjects));
    column->addWidget(m_editor);
    QWidget* card = paddedCard(content, 20);
    m_workspace->addWidget(card);
    // Shown now, not on the next turn of the event loop: until then the details and their Save
    // button would be missing from a page that is already drawn.
    banner->show();
    card->show();
    updateActions();
}

// Derives every button state anew from the members, so it may be called at any time and in any
// order with the drawing.
void ReportCardPage::updateActions() {
    const bool shown = !m_report.isEmpty();
    const bool ready = reports::report_card_rules::isReady(m_report);
    const bool published = reports::report_card_rules::isPublished(m_report);
    m_publish->setVisible(shown);
    m_print->setVisible(shown);
    m_classPdf->setVisible(shown && m_canManage);
    m_classPdf->setEnabled(!m_batchRunning && !isLoading() && !m_termId.isEmpty());
    m_classPdf->setText(m_batchRunning ? m_batchProgress : QStringLiteral("Class report PDF"));
    m_publish->setText(published ? QStringLiteral("Unpublish") : QStringLiteral("Publish"));
    m_publish->setIcon(
        theme::icon(published ? QStringLiteral("visibility_off") : QStringLiteral("publish"),
                    theme::toneColour(Tone::OnAccent)));
    // Being published is enough to keep the button enabled, because withdrawing must stay possible
    // after a result was reopened and the report is no longer ready.
    m_publish->setEnabled((ready || published) && !m_publishing);
    m_print->setEnabled(ready);
    m_refresh->setEnabled(!m_reportLoading);
    m_refresh->setText(m_reportLoading ? QStringLiteral("Loading…")
                                       : QStringLiteral("Refresh report"));
    if (m_editor)
        m_editor->setSaving(m_saving);
}

} // namespace velmora::app
