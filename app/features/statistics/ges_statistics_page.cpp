/*
 * Shows enrolment counts per class and a summary of staffing data, and exports each subject as an
 * Excel workbook. load() reads the years and counts, stores them together and calls
 * renderEnrolment(), which draws that half from the members. The staffing half has its own flags,
 * error label and renderStaffing(), so the two can work at the same time. Each export raises a
 * flag, redraws, builds the workbook, offers it for saving and lowers the flag again. Coroutines
 * hold a QPointer to the page and check it before touching members after a wait.
 */
#include "app/features/statistics/ges_statistics_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/school/classes_service.h"
#include "app/core/statistics/ges_enrolment_workbook.h"
#include "app/core/statistics/ges_export_names.h"
#include "app/core/statistics/ges_staffing_details_service.h"
#include "app/core/statistics/ges_staffing_workbook.h"
#include "app/core/statistics/ges_statistics_service.h"
#include "app/features/statistics/ges_staffing_panel.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/document_output.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/sideways_view.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/documents/document_presenter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using statistics::GesClassCount;
using theme::TextRole;
using theme::Tone;

namespace {

// The years, the year kept selected and its counts on the reference date, as one load gives them.
struct EnrolmentView {
    QJsonArray years;
    // Empty when no year could be selected, in which case counts stays empty too.
    QString selectedYearId;
    // Travels with the counts so that the page never shows them under a date they were not read
    // for.
    QDate referenceDate;
    QList<GesClassCount> counts;
};

// The limits handed to the date picker in chooseDate(). The starting date, today, does not pass
// through them.
const QDate firstReferenceDate(2020, 1, 1);
const QDate lastReferenceDate(2100, 1, 1);

// Year first with padded parts: 5 March 2025 becomes "2025-03-05".
QString dateText(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

GesStatisticsPage::GesStatisticsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_referenceDate(Clock::today())
    , m_year(new QComboBox)
    , m_date(theme::button({}, theme::ButtonStyle::Outlined))
    , m_totals(theme::label({}, TextRole::BodyStrong))
    , m_unspecified(theme::label({}, TextRole::Body))
    , m_missing(theme::label({}, TextRole::Body, Tone::Warning))
    , m_table(new KeptScrollArea(KeptScrollArea::Scrolls::Sideways))
    , m_export(theme::button(QStringLiteral("Export GES enrolment Excel")))
    , m_checkStaffing(
          theme::button(QStringLiteral("Check staffing records"), theme::ButtonStyle::Outlined))
    , m_staffingError(theme::label({}, TextRole::Body, Tone::Error))
    , m_staffingLines(new QVBoxLayout)
    , m_panel(new GesStaffingPanel)
    , m_exportStaffing(theme::button(QStringLiteral("Export draft GES staffing Excel"))) {
    // Hands the page base the same refresh that the constructor starts at its end.
    setReload([this] { refresh(); });

    m_year->setAccessibleName(QStringLiteral("Academic year"));
    m_date->setAccessibleName(QStringLiteral("Age reporting date"));
    m_date->setIcon(theme::icon(QStringLiteral("event"), theme::toneColour(Tone::Accent)));
    const QColor onAccent = theme::toneColour(Tone::OnAccent);
    m_export->setIcon(theme::icon(QStringLiteral("file_download"), onAccent));
    m_exportStaffing->setIcon(theme::icon(QStringLiteral("file_download"), onAccent));
    m_checkStaffing->setIcon(
        theme::icon(QStringLiteral("people"), theme::toneColour(Tone::Accent)));
    m_staffingLines->setContentsMargins(0, 0, 0, 0);
    m_staffingLines->setSpacing(6);

    QVBoxLayout* column = body();
    column->setSpacing(14);
    column->addWidget(parts::heading(
        QStringLiteral("First Term Enrolment — Preview"),
        QStringLiteral("School data only. Review and verify before district submission."),
        TextRole::Heading));
    column->addWidget(captioned(QStringLiteral("Academic year"), m_year));
    column->addWidget(captioned(QStringLiteral("Age reporting date"), m_date));
    column->addWidget(m_totals);
    column->addWidget(m_unspecified);
    column->addWidget(m_missing);
    // As tall as its rows and, when the columns reach past the page, its scroll bar.
    showAllRows(m_table, [this] {
        // There may be no table yet when the height is asked for, and 0 then stands for no rows.
        const QWidget* table = m_table->widget();
        return table ? table->sizeHint().height() : 0;
    });
    column->addWidget(m_table);
    column->addWidget(m_export, 0, Qt::AlignLeft);
    column->addWidget(parts::divider());
    column->addWidget(parts::heading(
        QStringLiteral("GES Staffing — Data Readiness"),
        QStringLiteral("Read-only preview from Staff & HR. Counts include active and on-leave "
                       "staff accounts. This is not yet an official district staffing return."),
        TextRole::Heading));
    column->addWidget(m_checkStaffing, 0, Qt::AlignLeft);
    column->addWidget(m_staffingError);
    column->addLayout(m_staffingLines);
    column->addWidget(parts::divider());
    column->addWidget(m_panel);
    column->addWidget(m_exportStaffing, 0, Qt::AlignLeft);
    column->addWidget(theme::label(
        QStringLiteral("Exports a separate staffing workbook. Only JHS has exact district cell "
                       "mappings at present. KG and Primary grade-level allocations require "
                       "further information."),
        TextRole::BodySmall, Tone::Secondary));
    column->addWidget(theme::label(
        QStringLiteral("Exports an independent workbook with a district cell guide. It does not "
                       "edit or submit the official district template. Review missing birth "
                       "dates and unrecorded genders first."),
        TextRole::BodySmall, Tone::Secondary));
    column->addStretch(1);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so a
    // redraw cannot start a load. It also comes when the current entry is chosen again, which the
    // comparison with m_selectedYearId filters out.
    connect(m_year, &QComboBox::activated, this, [this](int index) {
        const QString id = m_year->itemData(index).toString();
        if (!id.isEmpty() && id != m_selectedYearId)
            load(id, m_referenceDate);
    });
    connect(m_date, &QPushButton::clicked, this, [this] { chooseDate(); });
    sendOnPress(m_export, [this] { return exportExcel(); });
    sendOnPress(m_checkStaffing, [this] { return refreshStaffing(); });
    sendOnPress(m_exportStaffing, [this] { return exportStaffingExcel(); });
    // The end of a load draws the selection again: after a failure, the year and date that the
    // counts shown are of.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { renderEnrolment(); });

    // Both halves are drawn before the first load, so the buttons and labels match the empty state
    // while refresh() is waiting.
    renderEnrolment();
    renderStaffing();
    refresh();
}

// Repeats the load for the year and date already shown. It is no coroutine itself and just passes
// on the task of load().
QCoro::Task<void> GesStatisticsPage::refresh() {
    return load(m_selectedYearId, m_referenceDate);
}

// The requested year and date stay out of the members until the result arrives. A failed load
// therefore leaves the old selection beside the old counts.
QCoro::Task<void> GesStatisticsPage::load(QString yearId, QDate referenceDate) {
    // Captures the two arguments and not the page, so the read itself touches no widget or member.
    Read<EnrolmentView> read = [selected = yearId,
                                reference = referenceDate]() -> QCoro::Task<EnrolmentView> {
        EnrolmentView view;
        view.referenceDate = reference;
        // The years are read again on every load, so the selection is settled against the current
        // list.
        view.years = co_await school::ClassesService().currentYears();
        // From here on the id returned counts, not the one asked for, as the two may differ.
        view.selectedYearId = statistics::selectedYearId(view.years, selected);
        // Without a year there is nothing to count. The empty list then keeps the enrolment export
        // disabled.
        if (!view.selectedYearId.isEmpty())
            view.counts =
                co_await statistics::GesStatisticsService().load(view.selectedYearId, reference);
        co_return view;
    };
    // The four members change together, so the year, date and counts drawn belong to one load.
    co_await loadLatest<EnrolmentView>(std::move(read), [this](EnrolmentView view) {
        m_years = view.years;
        m_selectedYearId = view.selectedYearId;
        m_referenceDate = view.referenceDate;
        m_counts = view.counts;
        renderEnrolment();
    });
}

// A cancelled picker changes nothing. A picked date is passed to load() and reaches
// m_referenceDate with the new counts, not before them.
QCoro::Task<void> GesStatisticsPage::chooseDate() {
    QPointer<GesStatisticsPage> self(this);
    const std::optional<QDate> picked =
        co_await DatePicker::pick(this, m_referenceDate, firstReferenceDate, lastReferenceDate);
    // The page is tested first because m_selectedYearId may be read only while it exists.
    if (self && picked)
        load(m_selectedYearId, *picked);
}

QCoro::Task<void> GesStatisticsPage::exportExcel() {
    // The same conditions that disable the button, checked again here so that the export cannot
    // start during a load, twice at once or without counts.
    if (isLoading() || m_exporting || m_selectedYearId.isEmpty() || m_counts.isEmpty())
        co_return;
    QPointer<GesStatisticsPage> self(this);
    m_exporting = true;
    // Draws the raised flag, so the button is disabled and reads "Preparing workbook..." before
    // the first wait.
    renderEnrolment();
    // The year name, counts and date are copied before the first wait. A load that ends meanwhile
    // replaces the members, and the workbook would otherwise mix two selections.
    const QString year = statistics::exportYearName(m_years, m_selectedYearId);
    const QList<GesClassCount> counts = m_counts;
    const QDate reference = m_referenceDate;
    try {
        const statistics::GesSchool school = co_await statistics::GesStatisticsService().school();
        // Needed before saveTitled, which is given the page itself.
        if (!self)
            co_return;
        const QByteArray bytes =
            statistics::GesDistrictEnrolmentExport::create(school, year, counts, reference);
        co_await documentPresenter().saveTitled(bytes, statistics::enrolmentFileName(year),
                                                QStringLiteral("Export GES enrolment statistics"),
                                                this);
    } catch (const std::exception& error) {
        // If the page is gone there is nowhere to show the error, and it is dropped.
        if (self)
            showError(FriendlyError::message(error));
    }
    // A success and a caught error both arrive here, so the flag is lowered in either case and the
    // button works again.
    if (!self)
        co_return;
    m_exporting = false;
    renderEnrolment();
}

// Works beside an enrolment load, as it uses its own flag. After a failure m_staffing keeps the
// earlier figures, which stay visible under the error.
QCoro::Task<void> GesStatisticsPage::refreshStaffing() {
    if (m_staffingLoading)
        co_return;
    QPointer<GesStatisticsPage> self(this);
    m_staffingLoading = true;
    // Removes the error of an earlier attempt before the new one starts.
    showStaffingError({});
    renderStaffing();
    try {
        const statistics::GesStaffingStatistics loaded =
            co_await statistics::GesStaffingStatisticsService().load();
        if (!self)
            co_return;
        m_staffing = loaded;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showStaffingError(FriendlyError::message(error));
    }
    m_staffingLoading = false;
    renderStaffing();
}

// Reads the staff records afresh for the workbook, so it needs neither the summary of
// refreshStaffing() nor a loaded list in the panel below.
QCoro::Task<void> GesStatisticsPage::exportStaffingExcel() {
    if (m_staffingExporting)
        co_return;
    QPointer<GesStatisticsPage> self(this);
    m_staffingExporting = true;
    renderStaffing();
    // Taken before the first wait, so a change of year during the export does not alter the
    // workbook or its file name.
    const QString year = statistics::exportYearName(m_years, m_selectedYearId);
    try {
        const QList<statistics::GesStaffingDetail> records =
            co_await statistics::GesStaffingDetailsService().load();
        // Thrown so that an empty list takes the same path as a failed read: the handler below
        // shows the error and no workbook is made.
        if (records.isEmpty())
            throw FormatError(QStringLiteral("No staff records available for export."));
        const statistics::GesSchool school = co_await statistics::GesStatisticsService().school();
        // One check covers both waits above, because nothing between them touches the page.
        if (!self)
            co_return;
        const QByteArray bytes =
            statistics::GesDistrictStaffingExport::create(school, year, records);
        co_await documentPresenter().saveTitled(bytes, statistics::staffingFileName(year),
                                                QStringLiteral("Export draft GES staffing return"),
                                                this);
    } catch (const std::exception& error) {
        if (self)
            showStaffingError(FriendlyError::message(error));
    }
    if (!self)
        co_return;
    m_staffingExporting = false;
    renderStaffing();
}

// An empty sentence hides the label, so it takes no room in the column.
void GesStatisticsPage::showStaffingError(const QString& sentence) {
    m_staffingError->setText(sentence);
    m_staffingError->setVisible(!sentence.isEmpty());
}

// Runs after each load, at each change of the loading state and around an export. It must
// therefore give the same result however often it is called.
void GesStatisticsPage::renderEnrolment() {
    {
        // Clearing and refilling the box changes its current index. The blocker keeps those
        // signals in until the end of this block.
        const QSignalBlocker quiet(m_year);
        m_year->clear();
        for (const QJsonValue& year : m_years) {
            const QString name = textOf(year[QStringLiteral("name")]);
            m_year->addItem(name.isEmpty() ? QStringLiteral("Academic year") : name,
                            textOf(year[QStringLiteral("id")]));
        }
        // Also puts the box back after a failed load: if the user picked another year,
        // m_selectedYearId still names the old one. An id that is not in the list gives -1, and
        // the box shows no entry.
        m_year->setCurrentIndex(m_year->findData(m_selectedYearId));
    }
    m_date->setText(dateText(m_referenceDate));

    int boys = 0;
    int girls = 0;
    int unspecified = 0;
    int missing = 0;
    for (const GesClassCount& count : m_counts) {
        boys += count.boys;
        girls += count.girls;
        unspecified += count.unspecified;
        missing += count.missingBirthDates;
    }
    // The total includes pupils without a recorded gender: 40 boys, 38 girls and 2 unspecified
    // give 80, so boys and girls alone may fall short of it.
    m_totals->setText(QStringLiteral("Total enrolled: %1  |  Boys: %2  |  Girls: %3")
                          .arg(boys + girls + unspecified)
                          .arg(boys)
                          .arg(girls));
    m_unspecified->setText(QStringLiteral("Gender not specified: %1").arg(unspecified));
    m_unspecified->setVisible(unspecified > 0);
    m_missing->setText(QStringLiteral("Missing/invalid birth dates: %1").arg(missing));
    m_missing->setVisible(missing > 0);
    // The table is built anew on each draw, so no state may be kept in its labels.
    m_table->setContent(countsTable());

    m_export->setText(m_exporting ? QStringLiteral("Preparing workbook...")
                                  : QStringLiteral("Export GES enrolment Excel"));
    // The counts on screen may be for another date or year until the load ends.
    m_export->setEnabled(!isLoading() && !m_exporting && !m_counts.isEmpty() &&
                         !m_selectedYearId.isEmpty());
}

// Builds the grid without a parent for the scroll area to show. The cells are matched to the
// headings by position alone, so a new column needs an entry at the same place in both lists.
QWidget* GesStatisticsPage::countsTable() const {
    auto* table = new QWidget;
    table->setAutoFillBackground(false);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    const QStringList headings{QStringLiteral("Class"),       QStringLiteral("Boys"),
                               QStringLiteral("Girls"),       QStringLiteral("Total"),
                               QStringLiteral("Boys 12–14"),  QStringLiteral("Girls 12–14"),
                               QStringLiteral("Boys age 12"), QStringLiteral("Girls age 12"),
                               QStringLiteral("DOB missing")};
    for (int column = 0; column < headings.size(); ++column)
        grid->addWidget(
            theme::label(headings[column], TextRole::CaptionStrong, Tone::Secondary, false), 0,
            column);
    // Row 0 holds the headings, so the classes start at row 1.
    int line = 1;
    for (const GesClassCount& count : m_counts) {
        const QStringList cells{count.name,
                                QString::number(count.boys),
                                QString::number(count.girls),
                                QString::number(count.total()),
                                QString::number(count.ageRange(statistics::boy)),
                                QString::number(count.ageRange(statistics::girl)),
                                QString::number(count.ageCount(12, statistics::boy)),
                                QString::number(count.ageCount(12, statistics::girl)),
                                QString::number(count.missingBirthDates)};
        for (int column = 0; column < cells.size(); ++column)
            grid->addWidget(theme::label(cells[column], TextRole::Body, Tone::Normal, false), line,
                            column);
        ++line;
    }
    // The last column, index 8 of the nine, takes the spare width, which keeps the others close
    // together on a wide page.
    grid->setColumnStretch(headings.size() - 1, 1);
    return table;
}

// Draws the staffing buttons, error and summary from the members. It runs before and after both
// staffing actions.
void GesStatisticsPage::renderStaffing() {
    m_checkStaffing->setText(m_staffingLoading ? QStringLiteral("Loading staffing...")
                                               : QStringLiteral("Check staffing records"));
    m_checkStaffing->setEnabled(!m_staffingLoading);
    m_staffingError->setVisible(!m_staffingError->text().isEmpty());
    m_exportStaffing->setText(m_staffingExporting
                                  ? QStringLiteral("Preparing staffing workbook...")
                                  : QStringLiteral("Export draft GES staffing Excel"));
    m_exportStaffing->setEnabled(!m_staffingExporting);
    // Cleared before the early return and before new lines are added, so lines from an earlier
    // draw never pile up.
    parts::clear(m_staffingLines);
    // No value until a check has succeeded, and until then neither the figures nor the note below
    // them appear.
    if (!m_staffing)
        return;
    const statistics::GesStaffingStatistics& staffing = *m_staffing;
    QStringList lines{
        QStringLiteral("Current staff accounts: %1").arg(staffing.staffCount),
        QStringLiteral("Qualifications recorded: %1").arg(staffing.qualificationsRecorded),
        QStringLiteral("Missing qualification: %1").arg(staffing.missingQualification),
        QStringLiteral("Missing HR profiles: %1").arg(staffing.missingHrProfiles)};
    // One line per role follows the four fixed ones, so the length of the summary depends on the
    // roles found.
    for (const auto& [role, count] : staffing.roleCounts)
        lines.append(role + QStringLiteral(": ") + QString::number(count));
    for (const QString& line : lines)
        m_staffingLines->addWidget(theme::label(line, TextRole::Body));
    // Shown with any loaded figures, whatever they are, because it speaks of data that this
    // summary does not contain.
    m_staffingLines->addWidget(theme::label(
        QStringLiteral("Needs further data: gender, trained-teacher status, and teaching level "
                       "must be explicitly recorded before producing district staffing "
                       "breakdowns."),
        TextRole::Body, Tone::Warning));
}

} // namespace velmora::app
