/*
 * Lists a school's learners with their houses, lets a user with write access move them one at a
 * time or in bulk, and exports the filtered list as CSV. Each read delivers one snapshot; accept
 * unpacks it into the members, and the render functions draw from those members alone. Filters
 * work in memory on the learners already read, while every saved assignment is followed by a new
 * snapshot instead of a local patch. The selection holds learner ids and is emptied when the
 * filters or the snapshot change, so a bulk assignment cannot reach learners who have been
 * filtered out.
 */
#include "app/features/houses/school_houses_page.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/election_records.h"
#include "app/core/houses/house_records.h"
#include "app/core/houses/school_house_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/document_output.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"
#include "platform/documents/document_presenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using houses::houseRecords;
using houses::SchoolHouseService;

namespace {

QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

// Only null and a missing key give the fallback; an empty string is kept as it is. A learner whose
// house_id is null is thus read as "none", the value of the "Unassigned" entry.
QString orText(const QJsonObject& row, const char* key, const QString& fallback) {
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isNull() || value.isUndefined() ? fallback : textOf(value);
}

QComboBox* dropDown(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    return box;
}

// Shows value in the box without telling anyone.
void showValue(QComboBox* box, const QString& value) {
    const QSignalBlocker quiet(box);
    // findData gives -1 for a value that is not in the box, and the maximum turns that into 0. An
    // unknown id therefore shows the first entry, "All houses" in the filter or "Unassigned" on a
    // card, and not an empty box.
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

} // namespace

// Creates the lasting widgets once; later renders fill, enable and hide them. What is rebuilt are
// the chips, the box entries, the cards and the pager row.
SchoolHousesPage::SchoolHousesPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_refresh(theme::button(QStringLiteral("Refresh"), theme::ButtonStyle::Outlined))
    , m_header(new QWidget)
    , m_schoolLine(theme::label({}, theme::TextRole::Subtitle))
    , m_chips(new QWidget)
    , m_readOnly(
          theme::label(QStringLiteral("Only a school administrator can change house "
                                      "assignments. You can still filter and export the list."),
                       theme::TextRole::Body, theme::Tone::Warning))
    , m_progress(new QProgressBar)
    , m_searchField(textField(QStringLiteral("Search learner name or code")))
    , m_houseBox(dropDown(QStringLiteral("View house")))
    , m_classBox(dropDown(QStringLiteral("Current class")))
    , m_export(theme::button(QStringLiteral("Export CSV"), theme::ButtonStyle::Outlined))
    , m_selectShown(
          theme::button(QStringLiteral("Select shown (max 500)"), theme::ButtonStyle::Outlined))
    , m_assignSelected(theme::button(QString()))
    , m_clearSelection(theme::button(QStringLiteral("Clear selection"), theme::ButtonStyle::Text))
    , m_count(theme::label({}, theme::TextRole::BodyStrong))
    , m_noMatch(theme::label(QStringLiteral("No learners match these filters."),
                             theme::TextRole::Body, theme::Tone::Secondary))
    , m_list(new QVBoxLayout)
    , m_cards(new LongList(8))
    , m_unavailable(new QWidget) {
    setSubtitle(
        QStringLiteral("Assign learners across classes. House membership stays with them when "
                       "they are promoted."));
    setBusyLook(Busy::InPage);
    setReload([this] { load(); }, m_refresh);

    // An empty range turns the bar into a moving busy sign, as the length of a request is not
    // known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_searchField->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    // Constructed with m_chips as parent, the layout installs itself there; renderSnapshot gets it
    // back through layout(), so no pointer is kept.
    new FlowLayout(m_chips, 8);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    filters->addWidget(captioned(QStringLiteral("View house"), m_houseBox), 1);
    filters->addWidget(captioned(QStringLiteral("Current class"), m_classBox), 1);
    auto* buttons = new QWidget;
    auto* buttonFlow = new FlowLayout(buttons, 10);
    for (QPushButton* button :
         {m_refresh, m_export, m_selectShown, m_assignSelected, m_clearSelection})
        buttonFlow->addWidget(button);

    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    header->addWidget(m_schoolLine);
    header->addWidget(m_chips);
    header->addWidget(m_readOnly);
    header->addWidget(m_progress);
    header->addWidget(captioned(QStringLiteral("Search learner name or code"), m_searchField));
    header->addLayout(filters);
    header->addWidget(buttons);
    header->addWidget(m_count);
    header->addWidget(m_noMatch);
    // The cards come first and m_list after them, since m_list only ever holds the pager row.
    header->addWidget(m_cards);
    header->addLayout(m_list);

    auto* unavailable = new QVBoxLayout(m_unavailable);
    unavailable->setAlignment(Qt::AlignHCenter);
    unavailable->addWidget(theme::label(QStringLiteral("School houses unavailable."),
                                        theme::TextRole::Body, theme::Tone::Secondary),
                           0, Qt::AlignHCenter);
    QPushButton* retry = theme::button(QStringLiteral("Retry"));
    unavailable->addWidget(retry, 0, Qt::AlignHCenter);
    // Both panels stay in the body for good, and renderFilters shows at most one: the header once
    // there is a snapshot, the other when there is none and nothing is running.
    body()->addWidget(m_unavailable);
    body()->addWidget(m_header);
    body()->addStretch(1);

    sendOnPress(retry, [this] { return load(); });
    // Every keystroke filters the learners already in memory; no request is sent.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        filtersChanged();
    });
    // activated is emitted only for a choice made by the user, so showValue can set the index
    // during a render without coming back here.
    connect(m_houseBox, &QComboBox::activated, this, [this](int index) {
        const QString value = m_houseBox->itemData(index).toString();
        if (value.isEmpty())
            return;
        m_houseFilter = value;
        filtersChanged();
    });
    connect(m_classBox, &QComboBox::activated, this, [this](int index) {
        const QString value = m_classBox->itemData(index).toString();
        if (value.isEmpty())
            return;
        m_classFilter = value;
        filtersChanged();
    });
    sendOnPress(m_export, [this] { return exportCsv(); });
    // Replaces the selection instead of adding to it. It takes learners from the start of the
    // whole filtered list, on later pages too, and stops at maxSelection.
    connect(m_selectShown, &QPushButton::clicked, this, [this] {
        m_selection.clear();
        for (const QJsonObject& learner : shown().mid(0, maxSelection))
            m_selection.insert(field(learner, "id"));
        renderFilters();
        renderList();
    });
    sendOnPress(m_assignSelected, [this] { return assignSelected(); });
    connect(m_clearSelection, &QPushButton::clicked, this, [this] {
        m_selection.clear();
        renderFilters();
        renderList();
    });
    // busy() also depends on the base class's loading state, so controls and cards have to be
    // redrawn whenever that changes.
    connect(this, &WorkspacePage::loadingChanged, this, [this] {
        renderFilters();
        renderList();
    });
    // Puts the widgets into their state for "no snapshot yet" before the first read begins.
    renderFilters();
    load();
}

// Without a snapshot the answer is no, so nothing can be changed before the first read has
// arrived.
bool SchoolHousesPage::canWrite() const {
    return m_snapshot && elections::isExactlyTrue(m_snapshot->value(QStringLiteral("can_write")));
}

// m_busy covers this page's writes and its export, isLoading the reads run through loadLatest.
// Controls and write actions respect both, while load tests m_busy alone, so a reload can follow
// one that is still running.
bool SchoolHousesPage::busy() const {
    return m_busy || isLoading();
}

// The list is redrawn along with the filters because each card's tick and house box are enabled
// only while the page is idle.
void SchoolHousesPage::setBusy(bool busy) {
    m_busy = busy;
    renderFilters();
    renderList();
}

// Refused while a write or an export runs. A finished write fetches its own snapshot in
// showAssigned, so no separate reload is needed then.
QCoro::Task<void> SchoolHousesPage::load() {
    if (m_busy)
        co_return;
    Read<QJsonObject> read = []() -> QCoro::Task<QJsonObject> {
        const QJsonObject snapshot = co_await SchoolHouseService().load();
        // The results are dropped, as accept converts the same values again. Running the
        // conversions here means that one that throws fails the read itself, before accept has
        // replaced any member.
        houseRecords(snapshot.value(QStringLiteral("learners")));
        houseRecords(snapshot.value(QStringLiteral("houses")));
        houseRecords(snapshot.value(QStringLiteral("classes")));
        co_return snapshot;
    };
    co_await loadLatest<QJsonObject>(std::move(read),
                                     [this](QJsonObject snapshot) { accept(snapshot); });
}

// Replaces all data of the page in one go. The order matters: the filters are checked against the
// new houses and classes before m_shown is built from them, and renderSnapshot refills the boxes
// before renderFilters looks up the current filters in them.
void SchoolHousesPage::accept(QJsonObject snapshot) {
    m_snapshot = std::move(snapshot);
    m_learners = houses::HouseLearners(houseRecords(m_snapshot->value(QStringLiteral("learners"))));
    m_houses = houseRecords(m_snapshot->value(QStringLiteral("houses")));
    m_classes = houseRecords(m_snapshot->value(QStringLiteral("classes")));
    const auto known = [](const QList<QJsonObject>& rows, const QString& id) {
        return std::any_of(rows.begin(), rows.end(),
                           [&id](const QJsonObject& row) { return field(row, "id") == id; });
    };
    // "all" and "none" are fixed values and not ids, so they are not looked up. A filter on a
    // house that has since been removed goes back to "all"; otherwise the list would stay empty
    // under a filter the box no longer offers.
    if (m_houseFilter != QLatin1String("all") && m_houseFilter != QLatin1String("none") &&
        !known(m_houses, m_houseFilter))
        m_houseFilter = QStringLiteral("all");
    if (m_classFilter != QLatin1String("all") && !known(m_classes, m_classFilter))
        m_classFilter = QStringLiteral("all");
    m_selection.clear();
    m_shown = m_learners.filtered(m_classFilter, m_houseFilter, m_search);
    renderSnapshot();
    renderFilters();
    renderList();
}

// Shared by the search field and both boxes. Unlike accept, it returns to the first page, since
// the old page number means nothing in a differently filtered list.
void SchoolHousesPage::filtersChanged() {
    m_selection.clear();
    m_pager.setPage(0, 0);
    m_shown = m_learners.filtered(m_classFilter, m_houseFilter, m_search);
    renderFilters();
    renderList();
}

// Needs a snapshot, as it dereferences m_snapshot; accept calls it right after storing one.
void SchoolHousesPage::renderSnapshot() {
    m_schoolLine->setText(
        joinPresent({field(*m_snapshot, "school_name"), field(*m_snapshot, "academic_year")},
                    QStringLiteral(" | ")));

    QLayout* chips = m_chips->layout();
    // takeAt hands over the layout item only, and deleting an item leaves its widget alive, so
    // both are deleted.
    while (QLayoutItem* item = chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto chip = [chips](const QString& text) {
        QLabel* label =
            theme::label(text, theme::TextRole::CaptionStrong, theme::Tone::Accent, false);
        theme::setSurface(label, theme::Surface::Tag);
        chips->addWidget(label);
    };
    // The member counts come from the snapshot's house rows, the number of unassigned learners
    // from the learner list. Neither follows the filters: a house with 12 members reads "Name: 12"
    // whatever is shown below.
    for (const QJsonObject& house : std::as_const(m_houses))
        chip(field(house, "name") + QStringLiteral(": ") + field(house, "member_count"));
    chip(QStringLiteral("Unassigned: %1").arg(m_learners.unassigned()));

    {
        const QSignalBlocker quiet(m_houseBox);
        m_houseBox->clear();
        // The fixed entries carry "all" and "none", the others a house id. These are the values
        // m_houseFilter holds and passes on to the learner filter.
        m_houseBox->addItem(QStringLiteral("All houses"), QStringLiteral("all"));
        m_houseBox->addItem(QStringLiteral("Unassigned"), QStringLiteral("none"));
        for (const QJsonObject& house : std::as_const(m_houses))
            m_houseBox->addItem(field(house, "name"), field(house, "id"));
    }
    {
        const QSignalBlocker quiet(m_classBox);
        m_classBox->clear();
        m_classBox->addItem(QStringLiteral("All classes"), QStringLiteral("all"));
        for (const QJsonObject& schoolClass : std::as_const(m_classes))
            m_classBox->addItem(field(schoolClass, "name"), field(schoolClass, "id"));
    }
}

// Brings all controls in line with the snapshot, the busy state, the filters and the selection. It
// can be called at any time, also before the first snapshot.
void SchoolHousesPage::renderFilters() {
    const bool working = busy();
    m_unavailable->setVisible(!m_snapshot && !working);
    m_header->setVisible(m_snapshot.has_value());
    m_progress->setVisible(working);
    m_refresh->setEnabled(!working);
    // Everything below reads the snapshot or depends on it; the header holding these controls is
    // hidden in that case.
    if (!m_snapshot)
        return;
    m_readOnly->setVisible(!canWrite());
    showValue(m_houseBox, m_houseFilter);
    showValue(m_classBox, m_classFilter);
    for (QWidget* control : {static_cast<QWidget*>(m_searchField),
                             static_cast<QWidget*>(m_houseBox), static_cast<QWidget*>(m_classBox)})
        control->setEnabled(!working);

    // Counts the whole filtered list, not the page on screen, so export and "Select shown" are
    // judged by what they would act on.
    const qsizetype count = shown().size();
    m_export->setEnabled(!working && count > 0);
    m_selectShown->setVisible(canWrite());
    m_selectShown->setEnabled(!working && count > 0);
    m_assignSelected->setText(QStringLiteral("Assign selected (%1)").arg(m_selection.size()));
    m_assignSelected->setVisible(!m_selection.isEmpty());
    m_assignSelected->setEnabled(!working && canWrite());
    m_clearSelection->setVisible(!m_selection.isEmpty());
    m_clearSelection->setEnabled(!working);
    m_count->setText(QStringLiteral("%1 learner(s) shown").arg(count));
    m_noMatch->setVisible(count == 0);
}

// Redraws the current page of learners and the pager row; the filtered list has to be up to date
// before the call.
void SchoolHousesPage::renderList() {
    // Hidden at once: a card left standing until it goes would be drawn over the new ones.
    parts::clearLater(m_list);
    if (!m_snapshot) {
        m_cards->setRows(0, {});
        return;
    }
    const QList<QJsonObject>& list = shown();
    // The page is copied into both functions given to m_cards, so they do not depend on m_shown,
    // which the next filter change replaces.
    const QList<QJsonObject> page = m_pager.slice(list);
    // A card shows its learner, whether the learner is selected and whether the page lets them
    // be changed: a redraw that changes none of these keeps it.
    const bool change = !busy() && canWrite();
    m_cards->setRows(
        static_cast<int>(page.size()),
        [this, page](int index) { return learnerCard(page.at(index)); },
        [this, page, change](int index) {
            const QJsonObject& learner = page.at(index);
            // Example: an idle card that can be changed has its learner key plus "~". Selecting it
            // makes that "+~", and a running request leaves only "+", so the card is rebuilt with
            // its controls disabled.
            return LongList::keyOf(learner) +
                   (m_selection.contains(field(learner, "id")) ? QStringLiteral("+") : QString()) +
                   (change ? QStringLiteral("~") : QString());
        });
    if (m_pager.pageCount(list.size()) > 1) {
        auto* pages = new QWidget;
        auto* row = new QHBoxLayout(pages);
        row->setContentsMargins(0, 0, 0, 0);
        QPushButton* previous = theme::button(QStringLiteral("Previous"), theme::ButtonStyle::Text);
        QPushButton* next = theme::button(QStringLiteral("Next"), theme::ButtonStyle::Text);
        previous->setEnabled(m_pager.hasPrevious());
        next->setEnabled(m_pager.hasNext(list.size()));
        // The buttons keep the size the list had when they were made. A new filter or snapshot
        // calls renderList, which replaces them together with this number.
        const qsizetype total = list.size();
        // renderList clears the row this very button stands in; the old row is removed later and
        // not within the call, so the button outlives its own click.
        connect(previous, &QPushButton::clicked, this, [this, total] {
            m_pager.setPage(m_pager.page() - 1, total);
            renderList();
        });
        connect(next, &QPushButton::clicked, this, [this, total] {
            m_pager.setPage(m_pager.page() + 1, total);
            renderList();
        });
        row->addWidget(previous);
        // The pager counts from 0 and the label from 1: page 0 of three reads "Page 1 of 3".
        row->addWidget(theme::label(
            QStringLiteral("Page %1 of %2").arg(m_pager.page() + 1).arg(m_pager.pageCount(total)),
            theme::TextRole::BodySmall, theme::Tone::Secondary, false));
        row->addWidget(next);
        row->addStretch(1);
        m_list->addWidget(pages);
    }
}

// Builds a card from the state at this moment. The selection and change rights it reads are the
// ones in the card's key, which is how a change to either leads to a new card.
QWidget* SchoolHousesPage::learnerCard(const QJsonObject& learner) {
    const QString id = field(learner, "id");
    const bool change = !busy() && canWrite();
    auto* card = new QWidget;
    theme::setSurface(card, theme::Surface::Tile);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* tick = new QCheckBox;
    tick->setAccessibleName(QStringLiteral("Select ") + field(learner, "full_name"));
    tick->setChecked(m_selection.contains(id));
    tick->setEnabled(change);
    // clicked is not emitted by setChecked, so taking the tick back below does not run this
    // handler again.
    connect(tick, &QCheckBox::clicked, this, [this, id, tick](bool checked) {
        // A full selection refuses a further tick and clears the box again, so box and selection
        // agree. Removing a tick is not limited.
        if (checked && m_selection.size() >= maxSelection) {
            tick->setChecked(false);
            return;
        }
        if (checked)
            m_selection.insert(id);
        else
            m_selection.remove(id);
        // The box already shows its new state, so only the counter and the buttons need redrawing,
        // not the list.
        renderFilters();
    });
    row->addWidget(tick);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(theme::label(field(learner, "full_name"), theme::TextRole::BodyStrong));
    // A learner without class and gender reads, for example, "S14 | Not enrolled | Unspecified".
    text->addWidget(theme::label(field(learner, "student_code") + QStringLiteral(" | ") +
                                     orText(learner, "class_name", QStringLiteral("Not enrolled")) +
                                     QStringLiteral(" | ") +
                                     orText(learner, "gender", QStringLiteral("Unspecified")),
                                 theme::TextRole::BodySmall, theme::Tone::Secondary));
    row->addLayout(text, 1);
    QComboBox* house = dropDown(QStringLiteral("House"));
    house->addItem(QStringLiteral("Unassigned"), QStringLiteral("none"));
    for (const QJsonObject& entry : std::as_const(m_houses))
        house->addItem(field(entry, "name"), field(entry, "id"));
    const QString current = orText(learner, "house_id", QStringLiteral("none"));
    showValue(house, current);
    house->setEnabled(change);
    connect(house, &QComboBox::activated, this, [this, house, id, current](int index) {
        const QString value = house->itemData(index).toString();
        // activated also comes when the entry already shown is picked again; comparing with the
        // house the card was built for saves a needless write.
        if (value.isEmpty() || value == current)
            return;
        // "none" exists only in the boxes; towards the service a missing value stands for no
        // house.
        assign({id}, value == QLatin1String("none") ? std::nullopt : std::optional<QString>(value));
    });
    row->addWidget(house);
    return card;
}

// Writes at once, without a dialog, for the house box on a card. Success goes on to showAssigned,
// which ends the busy state; a failure ends it here.
QCoro::Task<void> SchoolHousesPage::assign(QStringList ids, std::optional<QString> houseId) {
    if (busy() || !canWrite() || ids.isEmpty())
        co_return;
    // The page can be destroyed while the request runs, so after each co_await its members are
    // touched only if this pointer still holds.
    QPointer<SchoolHousesPage> self(this);
    setBusy(true);
    showError({});
    try {
        co_await SchoolHouseService().assign(ids, houseId);
    } catch (const std::exception& error) {
        if (self) {
            showFailure(error);
            // The cards are redrawn from the unchanged learners, so the box that was used shows
            // the learner's former house again.
            setBusy(false);
        }
        co_return;
    }
    if (self)
        co_await showAssigned(ids.size());
}

// Reads a new snapshot after a write, for assign and for assignSelected. It asks the service
// directly because load() returns at once while m_busy is set.
QCoro::Task<void> SchoolHousesPage::showAssigned(qsizetype count) {
    QPointer<SchoolHousesPage> self(this);
    // assign has set this already; assignSelected has not, as its write ran inside the dialog.
    setBusy(true);
    try {
        const QJsonObject fresh = co_await SchoolHouseService().load();
        if (self) {
            accept(fresh);
            SnackBar::show(this, QStringLiteral("House updated for %1 learner(s).").arg(count));
        }
    } catch (const std::exception& error) {
        if (self) {
            // Called first so that errorShown has the reason. The message is then shown again with
            // the note that the write went through, so the user does not repeat it.
            showFailure(error);
            showError(QStringLiteral("Assignments saved. Refresh to see them. ") + errorShown());
        }
    }
    if (self)
        setBusy(false);
}

// Asks for one house for all selected learners. Cancelling leaves the selection as it was; after a
// successful write accept empties it.
QCoro::Task<void> SchoolHousesPage::assignSelected() {
    if (busy() || m_selection.isEmpty())
        co_return;
    QPointer<SchoolHousesPage> self(this);
    auto* dialog =
        new DialogBase(this, QStringLiteral("House for %1 learner(s)").arg(m_selection.size()));
    QComboBox* house = dropDown(QStringLiteral("House"));
    house->addItem(QStringLiteral("Unassigned"), QStringLiteral("none"));
    for (const QJsonObject& entry : std::as_const(m_houses))
        house->addItem(field(entry, "name"), field(entry, "id"));
    dialog->setContent(captioned(QStringLiteral("House"), house));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    // Copied before the dialog opens, so the ids sent and the number reported afterwards are the
    // same whatever happens to m_selection in between.
    const QStringList ids(m_selection.begin(), m_selection.end());
    // Works in two steps: the outer function reads the chosen house when "Apply" is pressed, and
    // the action it returns holds only values, so it does not need the box while the request runs.
    dialog->addSaveAction(QStringLiteral("Apply"), [house, ids]() -> PageAction {
        const QString value = house->currentData().toString();
        const std::optional<QString> houseId =
            value == QLatin1String("none") ? std::nullopt : std::optional<QString>(value);
        return [ids, houseId]() -> QCoro::Task<void> {
            co_await SchoolHouseService().assign(ids, houseId);
        };
    });
    if (co_await dialog->run() == QDialog::Accepted && self)
        co_await showAssigned(ids.size());
}

// Exports a fresh snapshot and not the rows on screen, so the file can differ from the list if
// learners were changed elsewhere in the meantime.
QCoro::Task<void> SchoolHousesPage::exportCsv() {
    if (busy())
        co_return;
    QPointer<SchoolHousesPage> self(this);
    // Copies of the filters as they were at the press; the action uses these and not the page's
    // members after its wait.
    const QString classFilter = m_classFilter;
    const QString houseFilter = m_houseFilter;
    const QString search = m_search;
    PageAction save = [classFilter, houseFilter, search, self]() -> QCoro::Task<void> {
        const QJsonObject fresh = co_await SchoolHouseService().load();
        const QList<QJsonObject> rows =
            houses::filterHouseLearners(houseRecords(fresh.value(QStringLiteral("learners"))),
                                        classFilter, houseFilter, search);
        // The button is disabled for an empty list, but the fresh snapshot may have no match left.
        // Throwing stops the action before a file without learners is offered.
        if (rows.isEmpty())
            throw FormatError(QStringLiteral("No learners match these filters."));
        const QString text =
            houses::schoolHouseCsv(rows, textOf(fresh.value(QStringLiteral("academic_year"))));
        // self.data() gives null if the page was destroyed during the read, so no dangling pointer
        // is passed on.
        co_await documentPresenter().saveTitled(
            text.toUtf8(),
            houses::schoolHouseFileName(textOf(fresh.value(QStringLiteral("school_name")))),
            QStringLiteral("Save school house list"), self.data());
    };
    co_await submitAction(std::move(save), [this](bool running) { setBusy(running); });
}

} // namespace velmora::app
