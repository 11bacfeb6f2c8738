/*
 * Shows one academic year's admission applications to an administrator and carries out the
 * decisions taken on them. load() reads the caller's rights, the years, the classes and the
 * applications, then refills the year box, the counts and the rows; onYear() reads the
 * applications alone. The search and the status filter work on what m_list already holds, without
 * a new read. A successful accept, status change or form ends in a fresh load() instead of an edit
 * to the rows. Those three wait on the backend or a dialog, so they hold a QPointer and test it
 * before touching the page again.
 */
#include "app/features/admissions/admissions_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/shared_client.h"
#include "app/core/routing/paths.h"
#include "app/features/admissions/admission_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/photo_thumb.h"
#include "app/widgets/responsive.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/status_pill.h"
#include "platform/router/router.h"

#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// A missing key, a null or a value that is not a string gives an empty string, so callers test for
// isEmpty() alone. A numeric 7 would come back empty too.
QString text(const QJsonObject& row, const char* key) {
    return row.value(QLatin1String(key)).toString();
}

// The three decided or parked states have tones of their own; the rest, such as "submitted" and
// "under_review", share the accent.
theme::Tone statusTone(const QString& status) {
    if (status == QLatin1String("accepted"))
        return theme::Tone::Success;
    if (status == QLatin1String("rejected"))
        return theme::Tone::Danger;
    if (status == QLatin1String("waitlisted"))
        return theme::Tone::Warning;
    return theme::Tone::Accent;
}

QToolButton* iconButton(const QString& icon, const QString& tip) {
    auto* button = new QToolButton;
    button->setIcon(theme::icon(icon, theme::toneColour(theme::Tone::Accent)));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// The fixed part of a metric tile. Its number starts at 0 and is set by showStats().
struct MetricSpec {
    QString label;
    QString icon;
};

} // namespace

AdmissionsPage::AdmissionsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_add(theme::button(QStringLiteral("New admission"))) {
    setSubtitle(
        QStringLiteral("Manage applications, admissions decisions and learner onboarding."));
    setActionsBesideFrom(breakpoint::row(760));
    m_add->setIcon(
        theme::icon(QStringLiteral("person_add"), theme::toneColour(theme::Tone::OnAccent)));
    // No application means a blank form; the edit button of a row passes its own application to
    // the same method.
    sendOnPress(m_add, [this] { return openForm(std::nullopt); });
    addAction(m_add);
    // The lambda starts load() and does not wait for it, as the reload hook takes a plain call.
    setReload([this] { load(); });
    // Offered once the page knows it is an administrator's.
    m_add->hide();
    m_denied = theme::label(QStringLiteral("Administrator access required."),
                            theme::TextRole::Subtitle, theme::Tone::Secondary);
    m_denied->setAlignment(Qt::AlignCenter);
    m_denied->hide();
    body()->addWidget(m_denied);
    // content() creates m_search, m_rows and the grids, so it has to run before the connect below
    // and before load().
    body()->addWidget(content());
    // Typing filters the applications in memory and asks the backend for nothing.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& typed) {
        m_list.searchText = typed;
        showList();
    });
    // Comes last because load() runs at once up to its first wait, and without a shared client it
    // shows m_add before returning. An m_add->hide() after it would undo that.
    load();
}

// Puts all sections under one widget, so that showDenied() can hide them with a single call.
QWidget* AdmissionsPage::content() {
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The braces are evaluated from left to right, so the sections are built in the order they
    // stand on the page. rowsCard() is handed m_rows, which showList() fills later.
    for (QWidget* section : QList<QWidget*>{metrics(), filterCard(), rowsCard(m_rows)})
        column->addWidget(section);
    return m_content;
}

// The refusal and the content trade places: after this call one of them is set visible and the
// other hidden.
void AdmissionsPage::showDenied(bool denied) {
    m_denied->setVisible(denied);
    m_content->setVisible(!denied);
}

// Builds the tiles and remembers them, but leaves the grid empty: arrange() puts them in, since
// their places depend on the width.
QWidget* AdmissionsPage::metrics() {
    auto* box = new QWidget;
    m_metricsGrid = new QGridLayout(box);
    m_metricsGrid->setContentsMargins(0, 0, 0, 0);
    m_metricsGrid->setSpacing(12);
    // The order is a contract with showStats(), which writes its numbers to the tiles by position.
    const QList<MetricSpec> specs{
        {QStringLiteral("Applications"), QStringLiteral("inbox")},
        {QStringLiteral("Review"), QStringLiteral("rate_review")},
        {QStringLiteral("Accepted"), QStringLiteral("check_circle")},
        {QStringLiteral("Waitlisted"), QStringLiteral("hourglass_empty")}};
    for (const MetricSpec& spec : specs) {
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        QLabel* icon = theme::iconLabel(spec.icon, theme::toneColour(theme::Tone::Accent), 20, 36);
        theme::setSurface(icon, theme::Surface::Chip);
        column->addWidget(icon);
        QLabel* value = theme::label(QStringLiteral("0"), theme::TextRole::Headline);
        column->addWidget(value);
        column->addWidget(
            theme::label(spec.label, theme::TextRole::BodySmall, theme::Tone::Secondary));
        GlassCard* tile = paddedCard(inner, 16);
        // 180 for the tile and 12 for the grid's spacing make the 192 by which arrange() counts
        // columns. Change them together.
        tile->setFixedWidth(180);
        m_metricTiles.append(tile);
        m_metricValues.append(value);
    }
    return box;
}

QWidget* AdmissionsPage::filterCard() {
    auto* inner = new QWidget;
    m_filterGrid = new QGridLayout(inner);
    m_filterGrid->setContentsMargins(0, 0, 0, 0);
    m_filterGrid->setHorizontalSpacing(12);
    m_filterGrid->setVerticalSpacing(10);
    m_search = textField(QStringLiteral("Search application, learner or guardian"));
    m_search->setPlaceholderText(QStringLiteral("Search application, learner or guardian"));
    m_search->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    m_year = new QComboBox;
    // activated is sent for a choice made by the user, not for setCurrentIndex(), so fillYears()
    // can select a year without starting another read.
    connect(m_year, &QComboBox::activated, this,
            [this](int index) { onYear(m_year->itemData(index).toString()); });
    m_status = new QComboBox;
    // The label is for the eye; the filter uses the item's data, where "all" stands for no
    // restriction.
    m_status->addItem(QStringLiteral("All statuses"), QStringLiteral("all"));
    for (const QString& status : learners::AdmissionList::statuses())
        m_status->addItem(learners::AdmissionList::statusLabel(status), status);
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QString chosen = m_status->itemData(index).toString();
        // An item without data falls back to "all", so the filter is not left empty.
        m_list.statusFilter = chosen.isEmpty() ? QStringLiteral("all") : chosen;
        showList();
    });
    // Kept in display order, because arrange() pairs the blocks with its widths by position.
    m_filterBlocks = {m_search, captioned(QStringLiteral("Academic year"), m_year),
                      captioned(QStringLiteral("Status"), m_status)};
    return paddedCard(inner, 16);
}

void AdmissionsPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    arrange();
}

// Places the header, the metrics and the filters for the width at hand.
void AdmissionsPage::arrange() {
    // The tiles follow the width of the page itself, while the filters below follow the width of
    // the window.
    const int inner = width() - 48;
    const int perRow = responsive::columnCount(inner, 192, 4);
    for (int index = 0; index < m_metricTiles.size(); ++index) {
        m_metricsGrid->removeWidget(m_metricTiles[index]);
        // Fills row by row: with two tiles per row, the tile at index 3 goes to row 1, column 1.
        m_metricsGrid->addWidget(m_metricTiles[index], index / perRow, index % perRow,
                                 Qt::AlignLeft);
    }
    // The column just after the last tile takes the spare width and keeps the tiles together on
    // the left. The others are set back to 0, as one of them may still hold the stretch of an
    // earlier width: going from 4 per row to 2 moves it from column 4 to column 2.
    for (int column = 0; column <= 4; ++column)
        m_metricsGrid->setColumnStretch(column, column == perRow ? 1 : 0);
    // Side by side at their widths, each on a line of its own in a narrow window.
    const bool narrow = window()->width() < breakpoint::row(760);
    // In the order of m_filterBlocks: search, year, status.
    const QList<int> widths{250, 210, 190};
    for (int index = 0; index < m_filterBlocks.size(); ++index) {
        QWidget* block = m_filterBlocks[index];
        m_filterGrid->removeWidget(block);
        m_filterGrid->addWidget(block, narrow ? index : 0, narrow ? 0 : index,
                                narrow ? Qt::Alignment() : Qt::AlignBottom);
        // setFixedWidth() sets the minimum and the maximum, so returning to a narrow window must
        // lift both. The maximum is released here and the minimum below; with either one left, a
        // block would keep its wide size in that direction.
        if (narrow)
            block->setMaximumWidth(QWIDGETSIZE_MAX);
        else
            block->setFixedWidth(widths[index]);
        block->setMinimumWidth(narrow ? 0 : widths[index]);
    }
    // Column 3 lies beyond the three blocks. When they stand side by side it absorbs the rest, so
    // they keep 250, 210 and 190 and do not drift apart.
    m_filterGrid->setColumnStretch(3, narrow ? 0 : 1);
}

void AdmissionsPage::showMessage(const QString& message) {
    // One snack bar at a time: a message waits until the one shown has gone.
    m_messages.append(message);
    // The message on show stays at the head of the queue, so a size of 1 means that nothing was on
    // show before. With 2 or more the running timer will get to this one.
    if (m_messages.size() == 1)
        showNextMessage();
}

void AdmissionsPage::showNextMessage() {
    if (m_messages.isEmpty())
        return;
    SnackBar::show(this, m_messages.first());
    // The head is removed when its time is up, not when it is shown; showMessage() relies on that.
    // The timer has the page as its context, so it does not fire after the page is gone.
    QTimer::singleShot(SnackBar::displayMs, this, [this] {
        m_messages.removeFirst();
        showNextMessage();
    });
}

// Reads everything first and changes the page in one step afterwards, so a read that fails halfway
// leaves the earlier years, counts and rows as they were.
QCoro::Task<void> AdmissionsPage::load() {
    if (!hasSharedClient()) {
        // A build without a backend has nothing to load: the page shows its empty frame.
        m_add->show();
        co_return;
    }
    // Carries the outcome from the read to the page. admin stays false if the check itself throws,
    // which is why failure is looked at before admin.
    struct Loaded {
        bool admin = false;
        QJsonArray years;
        QJsonArray classes;
        QString year;
        QJsonArray applications;
        // Told one snack bar after another, as every message of this page.
        std::optional<QString> failure;
    };
    // The selected year is copied into the lambda, so the read works without touching the page.
    Read<Loaded> read = [selected = m_selectedYear]() -> QCoro::Task<Loaded> {
        Loaded loaded;
        try {
            learners::AdmissionsService service;
            loaded.admin = co_await callerIsAdmin();
            // For anyone but an administrator the read ends here, before years, classes or
            // applications are asked for.
            if (!loaded.admin)
                co_return loaded;
            loaded.years = co_await service.years();
            loaded.classes = co_await service.classes();
            // The year must be settled between the two reads: it is picked from the years just
            // loaded, and the applications are those of that year.
            loaded.year = learners::chooseYear(loaded.years, selected);
            loaded.applications = co_await service.applications(loaded.year);
        } catch (const std::exception& error) {
            loaded.failure = FriendlyError::message(error);
        }
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        // m_admin remembers an earlier successful load. A failed reload therefore keeps the
        // content in sight, while a failed first load shows the refusal; both tell the reason.
        if (loaded.failure) {
            showDenied(!m_admin);
            showMessage(*loaded.failure);
            return;
        }
        if (!loaded.admin) {
            if (router::Router* router = router::Router::of(this))
                router->go(paths::root);
            return;
        }
        // From here on openForm() opens its dialog; before the first successful load it returns at
        // once.
        m_admin = true;
        m_years = loaded.years;
        m_classes = loaded.classes;
        m_selectedYear = loaded.year;
        // The list must hold the new applications before showStats() and showList() read it, and
        // fillYears() needs m_years and m_selectedYear from above.
        m_list.setApplications(loaded.applications);
        fillYears();
        showStats();
        showList();
        showDenied(false);
        m_add->show();
        arrange();
    });
}

// The id is taken by value because the coroutine still needs it after the combo box has moved on.
QCoro::Task<void> AdmissionsPage::onYear(QString yearId) {
    if (yearId.isEmpty())
        co_return;
    // Set before the read, so a reload started in the meantime asks for the newly chosen year,
    // even if this read fails.
    m_selectedYear = yearId;
    struct Loaded {
        QJsonArray applications;
        std::optional<QString> failure;
    };
    Read<Loaded> read = [yearId]() -> QCoro::Task<Loaded> {
        Loaded loaded;
        try {
            loaded.applications = co_await learners::AdmissionsService().applications(yearId);
        } catch (const std::exception& error) {
            loaded.failure = FriendlyError::message(error);
        }
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        // After a failure the list no longer matches the chosen year: show none rather than the
        // other year's.
        m_list.setApplications(loaded.applications);
        showStats();
        showList();
        if (loaded.failure)
            showMessage(*loaded.failure);
    });
}

// Both arguments are copies: the row whose menu started this may be rebuilt while the backend
// answers. A failure is told and leaves the list alone; a success reloads, which renews the counts
// as well as the row.
QCoro::Task<void> AdmissionsPage::changeStatus(QJsonObject application, QString status) {
    QPointer<AdmissionsPage> self(this);
    try {
        co_await learners::AdmissionsService().changeStatus(text(application, "id"), status);
    } catch (const std::exception& error) {
        if (self)
            showMessage(FriendlyError::message(error));
        co_return;
    }
    if (self)
        co_await load();
}

// Runs in three steps: the user confirms, the backend accepts and makes the learner, and the
// applicant's photo is attached. A failure in the second step ends it; one in the third is
// reported and the acceptance stands.
QCoro::Task<void> AdmissionsPage::accept(QJsonObject application) {
    QPointer<AdmissionsPage> self(this);
    const bool confirmed = co_await DialogBase::ask(
        window(), QStringLiteral("Accept admission?"),
        QStringLiteral("Accept ") + text(application, "full_name") +
            QStringLiteral(" and create a learner record for the selected academic year?"),
        QStringLiteral("Accept"));
    // The page may have gone while the question was open, in which case nothing is sent.
    if (!self || !confirmed)
        co_return;
    learners::AdmissionsService service;
    QString studentId;
    QString photoPath;
    try {
        const QJsonObject reply = co_await service.acceptApplication(text(application, "id"));
        studentId = text(reply, "student_id");
        photoPath = text(reply, "photo_path");
    } catch (const std::exception& error) {
        if (self)
            showMessage(FriendlyError::message(error));
        co_return;
    }
    // Skipped when the reply lacks either value. The step needs the local service and strings
    // alone, so it does not depend on the page still being there; the page is wanted for the
    // message.
    if (!studentId.isEmpty() && !photoPath.isEmpty()) {
        try {
            co_await service.attachAdmissionPhotoToStudent(photoPath, studentId);
        } catch (const std::exception& error) {
            if (self)
                showMessage(
                    QStringLiteral(
                        "Admission accepted, but the applicant photo could not be attached: ") +
                    FriendlyError::message(error));
        }
    }
    if (!self)
        co_return;
    // After a failed photo this is the second message; the queue shows it once the first has gone.
    showMessage(QStringLiteral("Admission accepted. Learner created: ") + studentId);
    co_await load();
}

// Serves both new and existing applications: std::nullopt for a new one, the row's application for
// an edit.
QCoro::Task<void> AdmissionsPage::openForm(std::optional<QJsonObject> application) {
    if (!m_admin)
        co_return;
    QPointer<AdmissionsPage> self(this);
    AdmissionFormContext context{m_years, m_classes, application, m_selectedYear};
    // The dialog belongs to the window and can be destroyed with it during the wait, hence a
    // QPointer here too.
    QPointer<AdmissionDialog> dialog = new AdmissionDialog(window(), std::move(context));
    // open() returns at once, unlike exec(), and the coroutine waits for finished without a nested
    // event loop.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    // A cancelled form changes nothing, so the reload is spared.
    if (self && result == QDialog::Accepted)
        load();
}

void AdmissionsPage::fillYears() {
    m_year->clear();
    for (const QJsonValue& value : m_years)
        m_year->addItem(text(value.toObject(), "name"), text(value.toObject(), "id"));
    // findData() gives -1 for a year that is not in the list, and the box then shows no choice.
    m_year->setCurrentIndex(m_year->findData(m_selectedYear));
}

// The search and status handlers do not call this, so the tiles stay put while the user filters.
void AdmissionsPage::showStats() {
    const QMap<QString, int> stats = m_list.stats();
    // "Review" joins two statuses: 3 submitted and 2 under review show as 5. A status without
    // applications has no entry or a zero, and value() gives 0 for both.
    const QList<int> values{
        stats.value(QStringLiteral("all")),
        stats.value(QStringLiteral("submitted")) + stats.value(QStringLiteral("under_review")),
        stats.value(QStringLiteral("accepted")), stats.value(QStringLiteral("waitlisted"))};
    for (int index = 0; index < m_metricValues.size(); ++index)
        m_metricValues[index]->setText(QString::number(values[index]));
}

// Rows are numbered by what is visible, applications by their place in the whole array, and
// visible translates. With visible indexes 2 and 5, row 1 shows application 5.
void AdmissionsPage::showList() {
    QLabel* none = theme::label(QStringLiteral("No admission applications match your filters."),
                                theme::TextRole::Body, theme::Tone::Secondary);
    none->setAlignment(Qt::AlignCenter);
    none->setContentsMargins(12, 24, 12, 24);
    m_rows->setEmpty(none);
    const QList<qsizetype> visible = m_list.visibleIndexes();
    // The row builder captures copies of this array and of the indexes, so a row built later still
    // comes from the same pair.
    const QJsonArray& applications = m_list.applications();
    // A row shows its application alone: a search that keeps it in sight keeps its row. Named by
    // the hash of its fields found as the applications arrived, since every key names each row
    // it keeps.
    m_rows->setRows(
        static_cast<int>(visible.size()),
        [this, visible, applications](int index) {
            return applicationRow(applications.at(visible.at(index)).toObject());
        },
        [this, visible](int index) {
            return QString::number(m_list.fieldsHash(visible.at(index)), 36);
        });
}

// The buttons capture their own copy of the application, so they act on what the row shows and do
// not look it up by position.
QWidget* AdmissionsPage::applicationRow(const QJsonObject& application) {
    auto* box = new QWidget;
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(12);

    const QString name = text(application, "full_name");
    auto* avatar = new PhotoThumb(QSize(40, 40), 20);
    const QString trimmed = name.trimmed();
    // "  ben" gives "B"; a name that is empty or all spaces gives "A".
    avatar->setFallbackLetter(trimmed.isEmpty() ? QStringLiteral("A") : trimmed.left(1).toUpper());
    row->addWidget(avatar);

    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    textColumn->addWidget(theme::label(name, theme::TextRole::BodyStrong));
    // The class arrives as a nested object. If it is missing or null, toObject() is empty and the
    // row says "Not selected".
    const QJsonObject requested = application.value(QLatin1String("classes")).toObject();
    const QString className =
        requested.isEmpty() ? QStringLiteral("Not selected") : text(requested, "name");
    const QString line =
        text(application, "application_no") + QStringLiteral(" • ") + className +
        QStringLiteral(" • ") +
        text(application.value(QLatin1String("academic_years")).toObject(), "name");
    textColumn->addWidget(theme::label(line, theme::TextRole::BodySmall, theme::Tone::Secondary));

    auto* controls = new QWidget;
    auto* controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(12);
    const QString status = learners::AdmissionList::statusOf(application);
    // replace() changes the string it is called on, so it works on a copy: the pill reads "under
    // review" while status keeps "under_review" for the tone and the test below.
    controlRow->addWidget(new StatusPill(
        QString(status).replace(QLatin1Char('_'), QLatin1Char(' ')), statusTone(status)));
    QToolButton* edit = iconButton(QStringLiteral("edit"), QStringLiteral("Edit"));
    sendOnPress(edit, [this, application] { return openForm(application); });
    controlRow->addWidget(edit);
    // An accepted application cannot be accepted again from its row; editing and the status menu
    // remain.
    if (status != QLatin1String("accepted")) {
        QToolButton* acceptButton =
            iconButton(QStringLiteral("check_circle"), QStringLiteral("Accept"));
        sendOnPress(acceptButton, [this, application] { return accept(application); });
        controlRow->addWidget(acceptButton);
    }
    QToolButton* statusMenu = iconButton(QStringLiteral("more_vert"), QStringLiteral("Status"));
    statusMenu->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the menu is given the button as its parent and goes
    // with it.
    auto* menu = new QMenu(statusMenu);
    // Acceptance is not among the moves: from a row it goes through accept(), which asks first and
    // also sees to the photo.
    const QList<QPair<QString, QString>> moves{
        {QStringLiteral("Mark submitted"), QStringLiteral("submitted")},
        {QStringLiteral("Under review"), QStringLiteral("under_review")},
        {QStringLiteral("Waitlisted"), QStringLiteral("waitlisted")},
        {QStringLiteral("Rejected"), QStringLiteral("rejected")}};
    for (const auto& [label, target] : moves)
        menu->addAction(label, this,
                        [this, application, target] { changeStatus(application, target); });
    statusMenu->setMenu(menu);
    controlRow->addWidget(statusMenu);
    // On a phone the status and the actions stand under the texts.
    row->addWidget(new AdaptiveRow({texts, controls}, breakpoint::row(360)), 1);
    outer->addLayout(row);
    outer->addWidget(rowDivider());
    return box;
}

} // namespace velmora::app
