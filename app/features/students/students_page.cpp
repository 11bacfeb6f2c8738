/*
 * Shows the school's learners with counts, filters and pages, and lets an administrator add, edit,
 * delete and unenrol them. m_register holds the years, classes, learners, enrolments and filter
 * values: load and onYearChanged fill it, the filter controls change it, and redraw derives the
 * visible state from it. Changes to learners go through LearnersService or the editor dialog, and
 * a successful one ends in a new load. Reads may overlap, so tickets from m_yearReads decide whose
 * enrolments count. Coroutines that wait check that the page still exists before they touch it.
 */
#include "app/features/students/students_page.h"

#include "app/core/common/when_all.h"
#include "app/core/learners/learners_service.h"
#include "app/core/school/classes_service.h"
#include "app/features/students/learner_editor_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/birth_date_field.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/photo_thumb.h"
#include "app/widgets/status_pill.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// A missing key or a value that is not a string gives an empty string, which callers treat as "not
// entered".
QString text(const QJsonObject& row, const char* key) {
    return row.value(QLatin1String(key)).toString();
}

// A learner line that opens the learner when it is clicked.
class TapRow : public QWidget {
public:
    // An empty function makes a plain row: no hand cursor and no reaction to clicks. Users who are
    // not administrators get such rows.
    explicit TapRow(std::function<void()> onTap)
        : m_onTap(std::move(onTap)) {
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must still be inside the row, so pressing and then dragging away cancels the
        // click.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// " ama" gives "A"; a name that is empty or just spaces gives "?".
QString initialOf(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

QString detailLine(const QJsonObject& learner) {
    QString line = text(learner, "gender");
    if (line.isEmpty())
        line = QStringLiteral("Gender not specified");
    // The first ten characters are the date, so "2014-05-02T00:00:00" is read as 2014-05-02. If
    // they are no valid date, the line ends after the gender.
    const QDate born = QDate::fromString(text(learner, "date_of_birth").left(10), Qt::ISODate);
    if (born.isValid())
        line += QStringLiteral(" • ") + BirthDateField::shown(born);
    return line;
}

} // namespace

// The header, stats and filters must be built before redraw, which sets their widgets without
// checking for null. The first redraw shows the empty register, and load then fills it.
StudentsPage::StudentsPage(QWidget* parent)
    : WorkspacePage(parent) {
    // The list shows that the page loads, in its own place.
    setBusyLook(Busy::InPage);
    setFailureLook(Failure::SnackBar);
    // fillList asks isLoading() whether to show the busy bar, so the list has to be drawn again
    // when that state changes.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { redraw(); });
    setReload([this] { load(); });
    addHeader();
    body()->addWidget(stats());
    body()->addWidget(filters());
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The list is three stacked parts: m_list holds the table header, busy bar or empty message,
    // m_rows the learner lines, and m_pages the page buttons. m_list and m_pages are rebuilt on
    // each drawing, while m_rows can keep lines that did not change.
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    m_rows = new LongList;
    m_pages = new QVBoxLayout;
    column->addLayout(m_list);
    column->addWidget(m_rows);
    column->addLayout(m_pages);
    body()->addWidget(paddedCard(rows, 14));
    redraw();
    load();
}

void StudentsPage::addHeader() {
    setSubtitle(QStringLiteral("One learner record, one enrolment history, ready for assessment."));
    m_add = theme::button(QStringLiteral("Add learner"));
    m_add->setIcon(
        theme::icon(QStringLiteral("person_add"), theme::toneColour(theme::Tone::OnAccent)));
    // No learner means a new one. redraw hides the button from users who are not administrators,
    // and openStudentEditor checks again.
    sendOnPress(m_add, [this] { return openStudentEditor(std::nullopt); });
    addAction(m_add);
    m_yearChip = theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Accent, false);
    theme::setSurface(m_yearChip, theme::Surface::Chip);
    m_yearChip->setContentsMargins(10, 4, 12, 4);
    m_yearChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    body()->addWidget(m_yearChip, 0, Qt::AlignLeft);
}

QWidget* StudentsPage::stats() {
    auto* box = new QWidget;
    m_statsGrid = new QGridLayout(box);
    m_statsGrid->setContentsMargins(0, 0, 0, 0);
    m_statsGrid->setSpacing(12);
    // redraw fills the tiles by position, so this order must match its list of values: all,
    // active, enrolled, unassigned.
    const QStringList labels{QStringLiteral("Total learners"), QStringLiteral("Active"),
                             QStringLiteral("Enrolled this year"), QStringLiteral("Unassigned")};
    for (int index = 0; index < labels.size(); ++index) {
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        QLabel* value = theme::label(QStringLiteral("0"), theme::TextRole::Headline);
        column->addWidget(value);
        column->addWidget(
            theme::label(labels[index], theme::TextRole::BodySmall, theme::Tone::Secondary));
        // m_counts and m_statTiles grow together; redraw uses one index for both.
        m_counts.append(value);
        m_statTiles.append(paddedCard(inner, 16));
        m_statsGrid->addWidget(m_statTiles.last(), 0, index);
    }
    return box;
}

// Creates the filter controls and connects them to m_register. The grid has four columns: the
// search field spans the first row, and placeFilters puts the rest below it to suit the width.
QWidget* StudentsPage::filters() {
    auto* inner = new QWidget;
    auto* layout = new QGridLayout(inner);
    m_filtersGrid = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(10);
    m_search = textField(QStringLiteral("Search by learner name or student ID"));
    m_search->setPlaceholderText(QStringLiteral("Search by learner name or student ID"));
    m_search->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    QAction* clear = m_search->addAction(
        theme::icon(QStringLiteral("close"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::TrailingPosition);
    clear->setToolTip(QStringLiteral("Clear search"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // Fires for typing and for clear() alike, so the clear action and "Reset filters" also empty
    // searchText through here.
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& typed) {
        clear->setVisible(!typed.isEmpty());
        m_register.searchText = typed;
        redraw();
    });
    layout->addWidget(m_search, 0, 0, 1, 4);

    m_year = new QComboBox;
    // activated comes from the user's choice, not from code that sets the index. fillChoices and
    // redraw can therefore refill and select without starting a read or calling redraw again.
    connect(m_year, &QComboBox::activated, this,
            [this](int index) { onYearChanged(m_year->itemData(index).toString()); });
    m_class = new QComboBox;
    connect(m_class, &QComboBox::activated, this, [this](int index) {
        m_register.classFilter = m_class->itemData(index).toString();
        redraw();
    });
    // The order in which the fields are appended is their order on the page: academic year, class,
    // status.
    m_filterFields.append(captioned(QStringLiteral("Academic year"), m_year));
    m_filterFields.append(captioned(QStringLiteral("Class"), m_class));

    auto* segments = new QWidget;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(4);
    m_statuses = new QButtonGroup(this);
    const QList<QPair<QString, QString>> options{
        {QStringLiteral("All"), QStringLiteral("all")},
        {QStringLiteral("Active"), QStringLiteral("active")},
        {QStringLiteral("Inactive"), QStringLiteral("inactive")}};
    for (const auto& [label, value] : options) {
        QPushButton* segment = theme::button(label, theme::ButtonStyle::Outlined);
        segment->setCheckable(true);
        // The filter value travels with the button, so the click handler and redraw compare
        // "active", not the label shown.
        segment->setProperty("status", value);
        m_statuses->addButton(segment);
        segmentRow->addWidget(segment);
    }
    connect(m_statuses, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* segment) {
        m_register.statusFilter = segment->property("status").toString();
        redraw();
    });
    m_filterFields.append(captioned(QStringLiteral("Status"), segments));

    m_reset = theme::button(QStringLiteral("Reset filters"), theme::ButtonStyle::Text);
    // The chosen year stays. Clearing the search redraws by itself if there was text in it; the
    // last redraw is for when the search was already empty and no signal came.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_register.classFilter.clear();
        m_register.statusFilter = QStringLiteral("all");
        m_search->clear();
        redraw();
    });
    // Needs the three fields and the reset button, so it comes after all of them.
    placeFilters();
    return paddedCard(inner, 16);
}

// Wide, the drop-downs, the status and "Reset filters" share a row under the search field;
// narrow, each stands on a row of its own, so the panel fits a phone's width.
void StudentsPage::placeFilters() {
    for (QWidget* field : std::as_const(m_filterFields))
        m_filtersGrid->removeWidget(field);
    m_filtersGrid->removeWidget(m_reset);
    // Wide, fields 0 to 2 go to columns 0 to 2 of row 1 and the reset button to column 3. Narrow,
    // they take rows 1, 2 and 3 across four columns, and the button goes to row 1 + 3 = 4.
    for (int index = 0; index < m_filterFields.size(); ++index) {
        if (m_wide)
            m_filtersGrid->addWidget(m_filterFields[index], 1, index);
        else
            m_filtersGrid->addWidget(m_filterFields[index], 1 + index, 0, 1, 4);
    }
    if (m_wide)
        m_filtersGrid->addWidget(m_reset, 1, 3, Qt::AlignBottom);
    else
        m_filtersGrid->addWidget(m_reset, 1 + int(m_filterFields.size()), 0, Qt::AlignLeft);
}

// Returns true when the layout has changed. A resize that stays on the same side of wideWidth does
// nothing, so the list isn't rebuilt for each step of a drag. A width equal to wideWidth counts as
// wide.
bool StudentsPage::arrangeFor(int width) {
    const bool wide = width >= wideWidth;
    if (wide == m_wide)
        return false;
    m_wide = wide;
    placeFilters();
    redraw();
    return true;
}

// A load reads everything; a change of year reads only that year's enrolments. Each kind keeps
// its own tickets, so a year chosen while a load runs (after a save, say) drops only the load's
// enrolments of the earlier year, never its learners.
QCoro::Task<void> StudentsPage::load() {
    // The result of one load, gathered apart from the page so that m_register never shows half of
    // it. enrolments belong to year, which can differ from the year selected at the start.
    struct Loaded {
        QJsonArray years;
        QJsonArray classes;
        learners::LearnerList listed;
        QString year;
        QJsonArray enrolments;
    };
    // Taken before the read starts: it makes an earlier year change stale, and a later one makes
    // this ticket stale.
    const LatestRequest::Ticket yearTicket = m_yearReads.next();
    // The read captures a copy of the selected year and not the page, so it needs nothing from the
    // page while it waits.
    Read<Loaded> read = [selected = m_register.selectedYear]() -> QCoro::Task<Loaded> {
        school::ClassesService structure;
        learners::LearnersService service;
        Loaded loaded;
        // The three reads run together. The enrolments have to wait for them, because chooseYear
        // needs the list of years; without a year there is nothing to ask for.
        QCoro::Task<std::tuple<QJsonArray, QJsonArray, learners::LearnerList>> reads =
            whenAll(structure.currentYears(), structure.classes(), service.studentsWithRights());
        std::tie(loaded.years, loaded.classes, loaded.listed) = co_await std::move(reads);
        loaded.year = learners::chooseYear(loaded.years, selected);
        if (!loaded.year.isEmpty())
            loaded.enrolments = co_await service.classesOfLearners(loaded.year);
        co_return loaded;
    };
    const bool applied =
        co_await loadLatest<Loaded>(std::move(read), [this, yearTicket](Loaded loaded) {
            m_admin = loaded.listed.callerIsAdmin;
            m_register.years = loaded.years;
            m_register.classes = loaded.classes;
            m_register.setLearners(loaded.listed.learners);
            // Suppose the load starts with year A and the user picks B before it ends. The
            // learners, classes and years are taken, but selectedYear stays B, and B's enrolments
            // come from onYearChanged.
            if (yearTicket.isLatest()) {
                m_register.selectedYear = loaded.year;
                m_register.setEnrolments(loaded.enrolments, loaded.year);
                m_yearLoading = false; // this read took over from a year change that came first
            }
            fillChoices();
        });
    // A failed load ends a year change it took over; the ticket is stale once the page is gone.
    if (!applied && yearTicket.isLatest()) {
        m_yearLoading = false;
        redraw();
    }
}

// Takes the id by value, because the coroutine still uses it after waiting. The new year is shown
// at once, with a busy bar in place of the list until its enrolments arrive.
QCoro::Task<void> StudentsPage::onYearChanged(QString yearId) {
    if (yearId.isEmpty())
        co_return;
    const LatestRequest::Ticket ticket = m_yearReads.next();
    m_register.selectedYear = yearId;
    // The class chosen under the previous year is dropped, so the new year opens with all its
    // learners.
    m_register.classFilter.clear();
    m_yearLoading = true;
    fillChoices();
    redraw();
    try {
        const QJsonArray enrolments =
            co_await learners::LearnersService().classesOfLearners(yearId);
        // When A and then B are chosen quickly, A's answer ends here. It leaves m_yearLoading set,
        // because the read that replaced it will clear it. The check must come before any use of
        // the page, whose end also makes the ticket stale.
        if (!ticket.isLatest())
            co_return;
        m_register.setEnrolments(enrolments, yearId);
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        showFailure(error);
    }
    // Reached after success and after a reported failure, so the busy bar goes in both cases.
    m_yearLoading = false;
    redraw();
}

// Opens the editor for the given learner, or for a new one when there is none, and waits until it
// is closed. The lists and the year are copied into the context, so a load that ends meanwhile
// does not change the open form.
QCoro::Task<void> StudentsPage::openStudentEditor(std::optional<QJsonObject> learner) {
    if (!m_admin)
        co_return;
    QPointer<StudentsPage> self(this);
    LearnerEditorContext context;
    context.learner = learner;
    context.classes = m_register.classes;
    context.yearId = m_register.selectedYear;
    context.yearName = m_register.yearName(m_register.selectedYear);
    if (learner) {
        // The class offered is the one from the enrolment that the register holds for this
        // learner; with none, classId stays empty and the editor shows no class.
        const std::optional<QJsonObject> enrolment = m_register.enrolmentFor(text(*learner, "id"));
        context.classId = enrolment ? text(*enrolment, "class_id") : QString();
    }
    // The dialog belongs to the window, not to this page, so either can go first while the code
    // waits. That is why each has its own QPointer.
    QPointer<LearnerEditorDialog> dialog = new LearnerEditorDialog(window(), std::move(context));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // Done even if the page is gone, since nothing else here would remove the closed dialog.
    if (dialog)
        dialog->deleteLater();
    // The editor is accepted after a successful save, so cancelling costs no reload.
    if (self && result == QDialog::Accepted)
        co_await load();
}

// Asks first, then deletes and reloads. The learner is passed by value because the row that
// started this may be redrawn while the question is open.
QCoro::Task<void> StudentsPage::deleteStudent(QJsonObject learner) {
    QPointer<StudentsPage> self(this);
    QString name = text(learner, "full_name");
    if (name.isEmpty())
        name = QStringLiteral("this learner");
    const bool confirmed = co_await DialogBase::ask(
        window(), QStringLiteral("Delete learner?"),
        QStringLiteral("Delete ") + name +
            QStringLiteral(" permanently? This may also remove enrolment and assessment records "
                           "connected to the learner."),
        QStringLiteral("Delete permanently"), DialogBase::Question::Destructive);
    // The page can disappear while the question is open; then nothing is deleted, just as when the
    // user declines.
    if (!self || !confirmed)
        co_return;
    try {
        co_await learners::LearnersService().deleteStudent(text(learner, "id"));
    } catch (const std::exception& error) {
        if (self)
            showFailure(error);
        co_return;
    }
    if (self)
        co_await load();
}

// Takes the learner out of the class but keeps the learner. The service gets the id of the
// enrolment row, not of the learner, so the enrolment is looked up first; without one there is
// nothing to do.
QCoro::Task<void> StudentsPage::removeEnrollment(QJsonObject learner) {
    QPointer<StudentsPage> self(this);
    const std::optional<QJsonObject> enrolment = m_register.enrolmentFor(text(learner, "id"));
    if (!enrolment)
        co_return;
    try {
        co_await learners::LearnersService().removeEnrolment(text(*enrolment, "id"));
    } catch (const std::exception& error) {
        if (self)
            showFailure(error);
        co_return;
    }
    if (self)
        co_await load();
}

// Refills both drop-downs from m_register, with names as text and ids as data. It selects the year
// itself but leaves the class to redraw, which reads classFilter.
void StudentsPage::fillChoices() {
    m_year->clear();
    for (const QJsonValue& value : m_register.years)
        m_year->addItem(text(value.toObject(), "name"), text(value.toObject(), "id"));
    m_year->setCurrentIndex(m_year->findData(m_register.selectedYear));
    m_class->clear();
    // The empty data equals a cleared classFilter, so this item stands for no class filter.
    m_class->addItem(QStringLiteral("All classes"), QString());
    for (const QJsonValue& value : m_register.classes)
        m_class->addItem(text(value.toObject(), "name"), text(value.toObject(), "id"));
}

// Brings the controls and the list in line with m_register, m_admin and m_wide. It changes no
// filter, so it can be called after any change to them.
void StudentsPage::redraw() {
    m_add->setVisible(m_admin);
    m_add->setText(m_wide ? QStringLiteral("Add learner") : QStringLiteral("Add"));
    m_yearChip->setVisible(!m_register.selectedYear.isEmpty());
    m_yearChip->setText(m_register.yearName(m_register.selectedYear));
    // Same order as the labels in stats().
    const QList<int> values{int(m_register.learners().size()), m_register.activeCount(),
                            m_register.enrolledCount(), m_register.unassignedCount()};
    for (int index = 0; index < m_counts.size(); ++index) {
        m_counts[index]->setText(QString::number(values[index]));
        m_statsGrid->removeWidget(m_statTiles[index]);
        // Wide, the four tiles share row 0. Narrow, they stand two by two: index 3 goes to row 3 /
        // 2 = 1, column 3 % 2 = 1.
        m_statsGrid->addWidget(m_statTiles[index], m_wide ? 0 : index / 2,
                               m_wide ? index : index % 2);
    }
    const int classIndex = m_class->findData(m_register.classFilter);
    m_class->setCurrentIndex(classIndex < 0 ? 0 : classIndex);
    for (QAbstractButton* segment : m_statuses->buttons()) {
        const bool chosen = segment->property("status").toString() == m_register.statusFilter;
        segment->setChecked(chosen);
        theme::setButtonStyle(static_cast<QPushButton*>(segment),
                              chosen ? theme::ButtonStyle::Filled : theme::ButtonStyle::Outlined);
    }
    m_reset->setVisible(m_register.filtersInUse());
    showList();
}

// Rebuilds the list without touching the filters or counts, which is enough when the page number
// changes. The Previous and Next buttons call it from their own click while they sit in m_pages,
// so they must outlive that click.
void StudentsPage::showList() {
    parts::clearLater(m_list);
    parts::clearLater(m_pages);
    fillList();
    showAddedRows(m_list);
    showAddedRows(m_pages);
}

// Shows one of three things: a busy bar while a load or year change runs, a message when no
// learner passes the filters, or the current page of learners. The first two also empty m_rows, so
// that old lines don't remain below them.
void StudentsPage::fillList() {
    if (isLoading() || m_yearLoading) {
        m_rows->setRows(0, {});
        m_list->addWidget(busyBar());
        return;
    }
    const QList<QJsonObject> visible = m_register.visibleStudents();
    if (visible.isEmpty()) {
        m_rows->setRows(0, {});
        auto* empty = new QWidget;
        auto* column = new QVBoxLayout(empty);
        column->setContentsMargins(12, 24, 12, 24);
        column->addWidget(
            theme::label(QStringLiteral("No learners found"), theme::TextRole::Heading), 0,
            Qt::AlignHCenter);
        QLabel* hint = theme::label(
            QStringLiteral("Try a different search or filter, or register your first learner."),
            theme::TextRole::Body, theme::Tone::Secondary);
        hint->setAlignment(Qt::AlignHCenter);
        column->addWidget(hint);
        // Registering is offered to administrators, the same condition that openStudentEditor
        // checks.
        if (m_admin) {
            QPushButton* registerLearner = theme::button(QStringLiteral("Register learner"));
            sendOnPress(registerLearner, [this] { return openStudentEditor(std::nullopt); });
            column->addWidget(registerLearner, 0, Qt::AlignHCenter);
        }
        m_list->addWidget(empty);
        return;
    }
    if (m_wide)
        m_list->addWidget(tableHeader());
    // A row the search keeps, drawn the same, stays as it is: named by what it shows.
    const QList<QJsonObject> page = m_pager.slice(visible);
    QStringList keys;
    for (const QJsonObject& learner : page) {
        const std::optional<QJsonObject> enrolment = m_register.enrolmentFor(text(learner, "id"));
        // The class name is part of the key because a class can be renamed while the learner and
        // enrolment rows stay the same.
        keys.append(LongList::keyOf(learner) +
                    (enrolment ? LongList::keyOf(*enrolment) : QString()) +
                    m_register.className(enrolment ? text(*enrolment, "class_id") : QString()));
    }
    // Width and rights change how learnerRow draws, so they belong to the key: a wide page without
    // admin rights gives "|10". Anything else the row comes to depend on must be added to the key
    // too, or old rows would stay.
    const QString look = QStringLiteral("|%1%2").arg(m_wide).arg(m_admin);
    m_rows->setRows(
        static_cast<int>(page.size()),
        [this, page](int index) { return learnerRow(page.at(index)); },
        [keys, look](int index) { return keys.at(index) + look; });
    // The page buttons appear once the filtered learners need more than one page. Pages count from
    // 0 inside and from 1 on screen: page 0 of 3 reads "Page 1 of 3".
    if (m_pager.pageCount(visible.size()) > 1) {
        auto* pages = new QWidget;
        auto* row = new QHBoxLayout(pages);
        row->setContentsMargins(0, 10, 0, 0);
        QPushButton* previous = theme::button(QStringLiteral("Previous"), theme::ButtonStyle::Text);
        QPushButton* next = theme::button(QStringLiteral("Next"), theme::ButtonStyle::Text);
        previous->setEnabled(m_pager.hasPrevious());
        next->setEnabled(m_pager.hasNext(visible.size()));
        const qsizetype count = visible.size();
        connect(previous, &QPushButton::clicked, this, [this, count] {
            m_pager.setPage(m_pager.page() - 1, count);
            showList();
        });
        connect(next, &QPushButton::clicked, this, [this, count] {
            m_pager.setPage(m_pager.page() + 1, count);
            showList();
        });
        row->addStretch(1);
        row->addWidget(previous);
        row->addWidget(theme::label(
            QStringLiteral("Page %1 of %2").arg(m_pager.page() + 1).arg(m_pager.pageCount(count)),
            theme::TextRole::BodySmall, theme::Tone::Secondary, false));
        row->addWidget(next);
        m_pages->addWidget(pages);
    }
}

// Its margins, spacing and stretches (3, 2, 2) repeat those of learnerRow, so that titles stand
// above their columns. Change both together.
QWidget* StudentsPage::tableHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 8);
    row->setSpacing(12);
    const auto column = [](const QString& name) {
        return theme::label(name, theme::TextRole::Overline, theme::Tone::Secondary, false);
    };
    // Leaves room for the 44 pixel avatar at the start of a row.
    row->addSpacing(44);
    row->addWidget(column(QStringLiteral("LEARNER")), 3);
    row->addWidget(column(QStringLiteral("CLASS")), 2);
    row->addWidget(column(QStringLiteral("STUDENT ID")), 2);
    QLabel* status = column(QStringLiteral("STATUS"));
    status->setMinimumWidth(80);
    row->addWidget(status, 0);
    // Stands in for the actions button, which learnerRow adds for administrators.
    row->addSpacing(m_admin ? 36 : 0);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(rowDivider());
    return box;
}

// Builds one line from a learner and the enrolment held in m_register. On a narrow page the class
// and student code are left out and the status moves under the name.
QWidget* StudentsPage::learnerRow(const QJsonObject& learner) {
    const bool admin = m_admin;
    QPointer<StudentsPage> self(this);
    // The function holds its own copy of the learner and a guarded pointer to the page, so a click
    // after the page is gone does nothing.
    auto* row = new TapRow(admin ? std::function<void()>([self, learner] {
        if (self)
            self->openStudentEditor(learner);
    })
                                 : std::function<void()>());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);

    const QString name = text(learner, "full_name");
    auto* avatar = new PhotoThumb(QSize(44, 44), 12);
    // The letter is set first, so there is something to show when the learner has no photo.
    avatar->setFallbackLetter(initialOf(name));
    layout->addWidget(avatar);
    const QString photo = text(learner, "photo_url").trimmed();
    if (!photo.isEmpty())
        avatar->loadLearnerPhoto(photo);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameLabel = new ElidedLabel(name.isEmpty() ? QStringLiteral("Unnamed learner") : name);
    theme::setTextRole(nameLabel, theme::TextRole::BodyStrong);
    texts->addWidget(nameLabel);
    // On two lines rather than cut on a phone's width: the birth date ends the line.
    auto* detail = new ClampedLabel(detailLine(learner), 2);
    theme::setTextRole(detail, theme::TextRole::BodySmall);
    theme::setTone(detail, theme::Tone::Secondary);
    texts->addWidget(detail);
    layout->addLayout(texts, 3);
    if (m_wide) {
        const std::optional<QJsonObject> enrolment = m_register.enrolmentFor(text(learner, "id"));
        layout->addWidget(
            theme::label(m_register.className(enrolment ? text(*enrolment, "class_id") : QString()),
                         theme::TextRole::Body, theme::Tone::Normal, false),
            2);
        const QString code = text(learner, "student_code");
        layout->addWidget(theme::label(code.isEmpty() ? QStringLiteral("-") : code,
                                       theme::TextRole::Body, theme::Tone::Normal, false),
                          2);
    }
    // Any status other than "active" is shown as Inactive.
    const bool active = learners::LearnerRegister::statusOf(learner) == QLatin1String("active");
    auto* pill = new StatusPill(active ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                                active ? theme::Tone::Success : theme::Tone::Secondary);
    if (m_wide) {
        auto* pillBox = new QWidget;
        // The same least width as the STATUS title in tableHeader, so both pill texts take an
        // equal column.
        pillBox->setMinimumWidth(80);
        auto* pillRow = new QHBoxLayout(pillBox);
        pillRow->setContentsMargins(0, 0, 0, 0);
        pillRow->addWidget(pill);
        pillRow->addStretch(1);
        layout->addWidget(pillBox, 0);
    } else {
        // Under the learner's lines on a narrow window: the name keeps the row's width, so a
        // long name goes on to a second line whole rather than being cut.
        texts->addWidget(pill, 0, Qt::AlignLeft);
    }

    if (admin) {
        auto* actions = new QToolButton;
        actions->setIcon(
            theme::icon(QStringLiteral("more_vert"), theme::toneColour(theme::Tone::Secondary)));
        actions->setToolTip(QStringLiteral("Learner actions"));
        actions->setAutoRaise(true);
        // Opens the menu on the press itself; the button has no action of its own.
        actions->setPopupMode(QToolButton::InstantPopup);
        // setMenu does not take ownership, so the button is made the menu's parent and both go
        // together with the row.
        auto* menu = new QMenu(actions);
        menu->addAction(QStringLiteral("Edit learner"), this,
                        [this, learner] { openStudentEditor(learner); });
        // Offered when the register holds an enrolment for the learner. The row's key includes
        // that enrolment, so the menu is rebuilt when it comes or goes.
        if (m_register.enrolmentFor(text(learner, "id")))
            menu->addAction(QStringLiteral("Remove class enrolment"), this,
                            [this, learner] { removeEnrollment(learner); });
        menu->addAction(QStringLiteral("Delete permanently"), this,
                        [this, learner] { deleteStudent(learner); });
        actions->setMenu(menu);
        layout->addWidget(actions);
    }
    return row;
}

} // namespace velmora::app
