/*
 * Lists staff classification records with their totals and lets the user edit one at a time.
 * load() fills m_records, and render() redraws the whole panel from m_records and m_busy. An edit
 * button opens GesStaffingDialog, and a saved change leads back to load(), so the rows shown come
 * from the service and are not patched in place. Both coroutines check that the panel still exists
 * after each wait before they touch it.
 */
#include "app/features/statistics/ges_staffing_panel.h"

#include "app/core/common/friendly_error.h"
#include "app/core/statistics/ges_staffing_details_service.h"
#include "app/features/statistics/ges_staffing_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

using statistics::GesStaffingDetail;
using theme::TextRole;
using theme::Tone;

GesStaffingPanel::GesStaffingPanel(QWidget* parent)
    : QWidget(parent)
    , m_load(theme::button(QStringLiteral("Load staffing classifications"),
                           theme::ButtonStyle::Outlined))
    , m_progress(new QProgressBar)
    , m_error(theme::label({}, TextRole::Body, Tone::Error))
    , m_ready(theme::label({}, TextRole::Body))
    , m_training(theme::label({}, TextRole::Body))
    , m_warning(theme::label(
          QStringLiteral("Warning: Some records lack classification or qualifications."),
          TextRole::Body, Tone::Warning))
    , m_list(new QVBoxLayout) {
    m_load->setIcon(theme::icon(QStringLiteral("refresh"), theme::toneColour(Tone::Accent)));
    // An empty range makes the bar a moving busy indicator, as the length of the load is unknown.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        theme::label(QStringLiteral("GES Staffing — Record Classification"), TextRole::Heading));
    layout->addWidget(theme::label(
        QStringLiteral("School-admin data entry. Records remain separate from HR profiles. Do not "
                       "submit totals until all records have been checked."),
        TextRole::Body, Tone::Secondary));
    layout->addWidget(m_load, 0, Qt::AlignLeft);
    layout->addWidget(m_progress);
    layout->addWidget(m_error);
    layout->addWidget(m_ready);
    layout->addWidget(m_training);
    layout->addWidget(m_warning);
    layout->addLayout(m_list);

    sendOnPress(m_load, [this] { return load(); });
    // With no records held yet, this hides the progress bar, the totals and the warning until the
    // first load.
    render();
}

// Does nothing while another load runs. A failed load leaves the earlier records in place, so the
// old list stays on screen under the error.
QCoro::Task<void> GesStaffingPanel::load() {
    if (m_busy)
        co_return;
    // The panel can be destroyed during the wait. The pointer then turns null, and the coroutine
    // must return before using any member.
    QPointer<GesStaffingPanel> self(this);
    setBusy(true);
    showError({});
    try {
        QList<GesStaffingDetail> records = co_await statistics::GesStaffingDetailsService().load();
        if (!self)
            co_return;
        m_records = std::move(records);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showError(FriendlyError::message(error));
    }
    // Reached after success and after a caught error alike, so the button comes back and the list
    // is drawn from whatever is held.
    setBusy(false);
}

// The record is a copy because a redraw during the wait may remove the row whose button supplied
// it.
QCoro::Task<void> GesStaffingPanel::edit(GesStaffingDetail record) {
    if (m_busy)
        co_return;
    QPointer<GesStaffingPanel> self(this);
    const bool saved = co_await GesStaffingDialog::edit(this, record);
    if (!self || !saved)
        co_return;
    co_await load();
}

// Redraws at once, since each row's edit button takes its enabled state from m_busy when it is
// built.
void GesStaffingPanel::setBusy(bool busy) {
    m_busy = busy;
    render();
}

void GesStaffingPanel::showError(const QString& sentence) {
    m_error->setText(sentence);
    m_error->setVisible(!sentence.isEmpty());
}

// Safe to repeat: the rows are cleared and built again on each call, so no state may be kept in a
// row widget.
void GesStaffingPanel::render() {
    m_load->setEnabled(!m_busy);
    m_progress->setVisible(m_busy);
    m_error->setVisible(!m_error->text().isEmpty());
    parts::clear(m_list);
    // No value means nothing has been loaded yet, which differs from a loaded but empty list. The
    // latter shows "Ready: 0 / 0".
    const bool held = m_records.has_value();
    m_ready->setVisible(held);
    m_training->setVisible(held);
    m_warning->setVisible(false);
    if (!held)
        return;
    const QList<GesStaffingDetail>& records = *m_records;
    int ready = 0;
    int male = 0;
    int female = 0;
    int trained = 0;
    int untrained = 0;
    for (const GesStaffingDetail& record : records) {
        // Each test adds 0 or 1. An optional without a value equals no string, so a missing gender
        // counts as neither male nor female.
        ready += record.isReady();
        male += record.gender == QStringLiteral("male");
        female += record.gender == QStringLiteral("female");
        trained += record.teacherTrainingStatus == QStringLiteral("trained");
        untrained += record.teacherTrainingStatus == QStringLiteral("untrained");
    }
    const auto n = static_cast<int>(records.size());
    m_ready->setText(QStringLiteral("Ready: %1 / %2  |  Male: %3  |  Female: %4")
                         .arg(ready)
                         .arg(n)
                         .arg(male)
                         .arg(female));
    // The unrecorded genders are what remains: 10 records with 4 male and 5 female give 1. Trained
    // and untrained need not add up to the total, because "not_applicable" is in neither.
    m_training->setText(QStringLiteral("Trained: %1  |  Untrained: %2  |  Gender unrecorded: %3")
                            .arg(trained)
                            .arg(untrained)
                            .arg(n - male - female));
    // For an empty list both numbers are 0 and the warning stays hidden.
    m_warning->setVisible(ready != n);
    for (const GesStaffingDetail& record : records)
        m_list->addWidget(recordRow(record));
}

// Builds one row without a parent, which render() adds to the list. A missing value is named in
// the line, so the user sees what to fill in.
QWidget* GesStaffingPanel::recordRow(const GesStaffingDetail& record) {
    auto* row = new QWidget;
    theme::setSurface(row, theme::Surface::Tile);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 8, 10);
    line->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(theme::label(record.fullName, TextRole::BodyStrong));
    const QStringList facts{
        record.role, record.reportingLevel.value_or(QStringLiteral("Level missing")),
        record.gender.value_or(QStringLiteral("Gender missing")),
        record.teacherTrainingStatus.value_or(QStringLiteral("Training missing")),
        record.qualification.value_or(QStringLiteral("Qualification missing"))};
    text->addWidget(
        theme::label(facts.join(QStringLiteral(" • ")), TextRole::BodySmall, Tone::Secondary));
    line->addLayout(text, 1);
    QToolButton* edit = parts::iconButton(QStringLiteral("edit"),
                                          QStringLiteral("Edit classification"), Tone::Accent);
    edit->setEnabled(!m_busy);
    // The record is captured by copy because a later load replaces m_records. The local button
    // named edit hides the method, hence this->.
    connect(edit, &QToolButton::clicked, this, [this, record] { this->edit(record); });
    line->addWidget(edit, 0, Qt::AlignVCenter);
    return row;
}

} // namespace velmora::app
