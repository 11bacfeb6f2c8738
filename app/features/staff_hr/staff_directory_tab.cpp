/*
 * Lists the staff that match a search text and a status filter, as rows or cards depending on the
 * available width. Both filters live in the shared StaffHrState: the widgets write there and emit
 * filtersChanged, and draw() reads the state back to choose the entries. The filter widgets
 * outlast ordinary redraws, while the entries are supplied afresh each time. Editing opens the
 * profile dialog, and a successful save is reported through the inherited written().
 */
#include "app/features/staff_hr/staff_directory_tab.h"

#include "app/core/staff/staff_hr_service.h"
#include "app/features/staff_hr/staff_hr_parts.h"
#include "app/features/staff_hr/staff_profile_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

using namespace staff_hr;
using namespace staff::staff_hr;

namespace {

// Used by both layouts, so a missing code reads the same in a row and on a card.
QString codeOrNone(const QJsonObject& row) {
    const QString code = profileText(row, QStringLiteral("staff_code"));
    return code.isEmpty() ? QStringLiteral("No staff code") : code;
}

QString roleOf(const QJsonObject& row) {
    return roleLabel(row.value(QStringLiteral("role")).toString());
}

} // namespace

StaffDirectoryTab::StaffDirectoryTab(StaffHrState& state, QWidget* parent)
    : StaffHrTab(state, parent) {}

// Rebuilds the filter bar only when the fit has changed, restoring the text and status from the
// state. Recreating it on each draw would replace the search field while the user is typing in it.
// The other side of this is that a search or filter changed elsewhere in the state does not show
// in these widgets until the next rebuild.
void StaffDirectoryTab::buildFilters() {
    if (m_filtersFit == state().fit)
        return;
    m_filtersFit = state().fit;
    const bool wide = state().wide();
    m_search = textField(wide ? QStringLiteral("Search by name, staff code or job title")
                              : QStringLiteral("Search staff"),
                         state().search);
    m_search->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    m_status = choiceBox(directoryFilters(), state().statusFilter);
    // Connected after the field has received its initial text, so restoring a search does not
    // count as typing and emits nothing.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        state().search = text;
        emit filtersChanged();
    });
    connect(m_status, &QComboBox::activated, this, [this] {
        const QString code = chosenCode(m_status);
        // An empty code falls back to "all", so the state always gets a usable filter from this
        // box.
        state().statusFilter = code.isEmpty() ? QStringLiteral("all") : code;
        emit filtersChanged();
    });

    auto* filters = new QWidget;
    // The caption reuses the field's accessible name, so the wording for wide and narrow is chosen
    // in one place.
    QWidget* search = captioned(m_search->accessibleName(), m_search);
    QWidget* status = captioned(QStringLiteral("Status"), m_status);
    if (wide) {
        auto* row = new QHBoxLayout(filters);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        status->setFixedWidth(180);
        row->addWidget(search, 1);
        row->addWidget(status);
    } else {
        auto* column = new QVBoxLayout(filters);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(search);
        column->addWidget(status);
    }
    setTopBar(filters);
}

// The filters come first, so a changed fit gives a matching bar and entries in the same pass. The
// width and the filtered list are copied into the builder, which keeps all entries of one draw in
// the same layout.
void StaffDirectoryTab::draw() {
    buildFilters();
    const QList<QJsonObject> shown =
        filteredStaff(state().staff, state().search, state().statusFilter);
    const bool wide = state().wide();
    showEntries(
        static_cast<int>(shown.size()),
        [this, shown, wide](int index) {
            return wide ? wideRow(shown.at(index)) : narrowCard(shown.at(index));
        },
        QStringLiteral("No staff match your filters."));
}

// Packs code, job and employment into one line, with the role replacing an empty job title.
// Without a code and with the title "Bursar" it starts "No staff code · Bursar · ", followed by
// the employment label.
QWidget* StaffDirectoryTab::wideRow(const QJsonObject& row) {
    const QString job = profileText(row, QStringLiteral("job_title"));
    const QString detail = codeOrNone(row) + QStringLiteral(" · ") +
                           (job.isEmpty() ? roleOf(row) : job) + QStringLiteral(" · ") +
                           employmentLabel(employmentType(row));
    QToolButton* editButton = iconButton(QStringLiteral("edit"), QStringLiteral("Edit HR profile"));
    // Captures the row by value, so the button edits the person it was drawn for even if the staff
    // list in the state is replaced.
    sendOnPress(editButton, [this, row] { return edit(row); });

    auto* entry = new QWidget;
    auto* layout = new QHBoxLayout(entry);
    layout->setSpacing(14);
    layout->addWidget(avatar(displayName(row)));
    layout->addWidget(nameBlock(displayName(row), detail), 1);
    layout->addWidget(chip(statusLabel(profileStatus(row))));
    layout->addWidget(editButton);
    return entry;
}

QWidget* StaffDirectoryTab::narrowCard(const QJsonObject& row) {
    // Trimmed so that a title of blanks alone also gives way to the role.
    const QString job = profileText(row, QStringLiteral("job_title")).trimmed();
    QToolButton* editButton = iconButton(QStringLiteral("edit"), QStringLiteral("Edit HR profile"));
    sendOnPress(editButton, [this, row] { return edit(row); });

    auto* entry = new QWidget;
    auto* layout = new QVBoxLayout(entry);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(avatar(displayName(row)), 0, Qt::AlignTop);
    top->addWidget(nameBlock(displayName(row), job.isEmpty() ? roleOf(row) : job, true), 1);
    top->addWidget(editButton, 0, Qt::AlignTop);
    layout->addLayout(top);
    // On a card the code and employment move out of the detail line into chips beside the status;
    // the stretch keeps them packed to the left.
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(chip(codeOrNone(row), QStringLiteral("badge")));
    chips->addWidget(chip(employmentLabel(employmentType(row))));
    chips->addWidget(chip(statusLabel(profileStatus(row))));
    chips->addStretch(1);
    layout->addLayout(chips);
    return entry;
}

// The row is taken by value because it is needed for as long as the dialog is open. The save
// callback captures nothing, so it does not depend on this tab still existing.
QCoro::Task<void> StaffDirectoryTab::edit(QJsonObject row) {
    QPointer<StaffDirectoryTab> self(this);
    StaffProfileDialog::Save save = [](staff::StaffProfileForm form) -> QCoro::Task<void> {
        co_await staff::StaffHrService().saveProfile(form);
    };
    // The guard is tested after the wait, since the tab may be gone by the time the dialog closes.
    // A dialog closed without saving gives false and reports nothing.
    if (co_await StaffProfileDialog::edit(this, row, std::move(save)) && self)
        written(QStringLiteral("Staff profile saved."));
}

} // namespace velmora::app
