/*
 * Shows a grid with a check box wherever a class has an active link to a subject, and stores the
 * ticked ones for one teacher and year. The constructor lays out the widgets and starts load(),
 * which fills the class, subject and link members; buildGrid() then makes the boxes. m_selection
 * is the one record of what is ticked: toggle(), changeYear() and "Clear all" change it, and
 * refresh() copies it to the boxes, badge and buttons. save() turns the same keys into items for
 * the service. load() and save() are coroutines that may outlive the dialog, so both hold a
 * QPointer to it.
 */
#include "app/features/teachers/teaching_assignments_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/core/routing/session_return.h"
#include "app/core/school/classes_service.h"
#include "app/core/school/school_rows.h"
#include "app/core/school/subjects_service.h"
#include "app/core/staff/teacher_rules.h"
#include "app/core/staff/teachers_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace velmora::app {

namespace {

constexpr int kClassColumnWidth = 110;
constexpr int kSubjectColumnWidth = 200;

QString idOf(const QJsonObject& row) {
    return school::school_rows::text(row, QStringLiteral("id"));
}

} // namespace

TeachingAssignmentsDialog::TeachingAssignmentsDialog(QWidget* parent, QString teacherId,
                                                     const QString& teacherName, QJsonArray years,
                                                     QJsonArray assignments, Reload reload)
    : DialogBase(parent)
    , m_teacherId(std::move(teacherId))
    , m_years(std::move(years))
    , m_assignments(std::move(assignments))
    , m_reload(std::move(reload))
    , m_badge(parts::tag({}))
    , m_year(new QComboBox)
    , m_clear(theme::button(QStringLiteral("Clear all"), theme::ButtonStyle::Text))
    , m_info(theme::label({}, theme::TextRole::BodySmall, theme::Tone::Secondary))
    , m_content(new QWidget)
    , m_stack(nullptr)
    , m_grid(nullptr)
    , m_gridHost(nullptr)
    , m_cancel(addButton(QStringLiteral("Cancel"), QStringLiteral("text")))
    , m_saveButton(addButton(QStringLiteral("Save assignments"))) {
    setDismissible(false);
    setPanelMaxWidth(980);

    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(
        parts::heading(QStringLiteral("Teaching assignments"), teacherName, theme::TextRole::Title),
        1);
    headerLayout->addWidget(m_badge, 0, Qt::AlignTop);

    auto* top = new QHBoxLayout;
    m_yearField = captioned(QStringLiteral("Academic year"), m_year);
    top->addWidget(m_yearField);
    top->addStretch(1);
    top->addWidget(m_clear, 0, Qt::AlignBottom);

    m_gridHost = new QWidget;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_gridHost);

    auto* ready = new QWidget;
    auto* readyLayout = new QVBoxLayout(ready);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    readyLayout->setSpacing(10);
    readyLayout->addLayout(top);
    readyLayout->addWidget(m_info);
    readyLayout->addWidget(scroll, 1);

    auto* busy = new QWidget;
    auto* busyLayout = new QVBoxLayout(busy);
    auto* progress = new QProgressBar;
    // A range of 0 to 0 makes Qt draw a moving bar without a percentage, since the reads report no
    // progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    busyLayout->addStretch(1);
    busyLayout->addWidget(progress);
    busyLayout->addStretch(1);

    // The order of the two pages matters: refresh() picks index 0 while m_loading is set and index
    // 1 otherwise.
    m_stack = new QStackedLayout(m_content);
    m_stack->addWidget(busy);
    m_stack->addWidget(ready);
    // As wide as the panel gives it, up to 900; as tall as the window leaves it, up to 570.
    int height = 570;
    // A window 700 high gives min(570, 700 - 260) = 440; one 900 high gives 640, so 570 stands.
    // Without a parent there is no window to measure and 570 is used.
    if (parent && parent->window())
        height = std::min(height, parent->window()->height() - 260);
    m_content->setFixedHeight(height);
    m_content->setMaximumWidth(900);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    bodyLayout->addWidget(header);
    bodyLayout->addWidget(m_content);
    setContent(body);

    m_saveButton->setIcon(
        theme::icon(QStringLiteral("save"), theme::toneColour(theme::Tone::OnAccent)));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    sendOnPress(m_saveButton, [this] { return save(); });
    // This empties m_selection alone; the stored assignments stay as they are until "Save
    // assignments" is pressed.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_selection.clear();
        refresh();
    });
    // activated comes from the user's choice, not from code, so filling the box and setting its
    // index in load() does not run changeYear().
    connect(m_year, &QComboBox::activated, this,
            [this](int index) { changeYear(m_year->itemData(index).toString()); });
    // refresh() puts up the busy page before the first read. It uses m_yearField, m_stack and
    // m_gridHost, so all three must be set above this call.
    refresh();
    load();
}

QCoro::Task<void> TeachingAssignmentsDialog::load() {
    // Each co_await below hands control back to the event loop, where the dialog may be destroyed
    // before the reply comes. The pointer is null from then on, and the coroutine must leave
    // without touching a member.
    QPointer<TeachingAssignmentsDialog> self(this);
    try {
        school::ClassesService service;
        // Years handed in by the caller are used as they are; an empty list is what makes the
        // dialog ask for them itself.
        if (m_years.isEmpty()) {
            const QJsonArray years = co_await service.currentYears();
            if (!self)
                co_return;
            m_years = years;
        }
        m_yearId = school::school_rows::defaultYearId(m_years);
        const QJsonArray classes = co_await service.classes();
        if (!self)
            co_return;
        m_classes = staff::teacher_rules::gridClasses(classes);
        const QJsonArray subjects = co_await school::SubjectsService().subjects();
        if (!self)
            co_return;
        m_subjects = staff::teacher_rules::gridSubjects(subjects);
        // Every class's links are read at once; the loop keeps its own list of the classes, since
        // the dialog may be gone while it waits.
        QStringList classIds;
        for (const QJsonObject& row : m_classes) {
            if (!idOf(row).isEmpty())
                classIds.append(idOf(row));
        }
        // A QCoro task starts running when it is called, so this loop sends the requests and the
        // next one collects the replies. reads[i] belongs to classIds[i], and the next loop
        // depends on that order.
        std::vector<QCoro::Task<QJsonArray>> reads;
        for (const QString& classId : classIds)
            reads.push_back(service.classSubjects(classId));
        QHash<QString, QSet<QString>> offered;
        for (qsizetype at = 0; at < classIds.size(); ++at) {
            // The loop writes to locals, so one test of self after it is enough. A read that fails
            // throws here and goes to the catch, which is why m_offered is assigned after the last
            // reply and not filled bit by bit.
            const QJsonArray links = co_await std::move(reads[static_cast<std::size_t>(at)]);
            QSet<QString>& subjectsOffered = offered[classIds.at(at)];
            for (const QJsonValue& link : links) {
                const QString subjectId =
                    school::school_rows::text(link.toObject(), QStringLiteral("subject_id"));
                // A link that is inactive or names no subject is left out, and its cell becomes a
                // dash in buildGrid().
                if (!subjectId.isEmpty() && school::school_rows::isActive(link.toObject()))
                    subjectsOffered.insert(subjectId);
            }
        }
        if (!self)
            co_return;
        m_offered = offered;
        // The ticks start as what is stored for this teacher in the year chosen above, so m_yearId
        // has to be set before this line.
        m_selection = staff::teacher_rules::savedKeys(m_assignments, m_teacherId, m_yearId);
        m_unread.clear();
    } catch (...) {
        if (!self)
            co_return;
        // Read for want of a session the server ended: read again once the account is back,
        // loading meanwhile.
        if (SessionReturn::instance().awaited()) {
            // The second run starts from the top, but skips the request for years if m_years was
            // filled before the session ended.
            SessionReturn::instance().whenBack(this, [this] { load(); });
            co_return;
        }
        // Nothing read is nothing to save: the grid says so and "Save assignments" stays off.
        m_unread = QStringLiteral("The classes and subjects could not be read: ") +
                   FriendlyError::message(std::current_exception());
        m_classes.clear();
        m_subjects.clear();
        m_selection.clear();
    }
    if (!self)
        co_return;
    m_loading = false;
    m_year->clear();
    const QIcon calendar =
        theme::icon(QStringLiteral("calendar_month"), theme::toneColour(theme::Tone::Accent));
    for (const QJsonValue& year : m_years) {
        const QJsonObject row = year.toObject();
        m_year->addItem(calendar, row.value(QStringLiteral("name")).toString(), idOf(row));
    }
    // findData() gives -1 for a year that is not in the box, and max() turns that into 0, the
    // first entry.
    m_year->setCurrentIndex(std::max(0, m_year->findData(m_yearId)));
    // buildGrid() makes the boxes unticked. refresh() has to follow, as it finds them under
    // m_gridHost and sets their ticks from m_selection.
    buildGrid();
    refresh();
}

void TeachingAssignmentsDialog::buildGrid() {
    // Deleting a layout leaves its widgets behind, so the loop below deletes them separately. The
    // old layout has to go before the new one is made, because Qt does not install a second layout
    // on a widget that already has one.
    delete m_gridHost->layout();
    for (QWidget* child : m_gridHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    auto* layout = new QVBoxLayout(m_gridHost);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_unread.isEmpty()) {
        QLabel* unread = theme::label(m_unread, theme::TextRole::Body, theme::Tone::Error);
        unread->setWordWrap(true);
        layout->addWidget(unread);
        layout->addStretch(1);
        m_grid = nullptr;
        return;
    }
    // When both lists are empty, the message about classes is the one shown.
    if (m_classes.isEmpty() || m_subjects.isEmpty()) {
        layout->addWidget(theme::label(m_classes.isEmpty()
                                           ? QStringLiteral("No active classes have been "
                                                            "configured yet.")
                                           : QStringLiteral("No active subjects have been "
                                                            "configured yet."),
                                       theme::TextRole::Body, theme::Tone::Secondary));
        layout->addStretch(1);
        m_grid = nullptr;
        return;
    }
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    QLabel* corner = theme::label(QStringLiteral("Subject"), theme::TextRole::BodyStrong);
    corner->setFixedWidth(kSubjectColumnWidth);
    m_grid->addWidget(corner, 0, 0);
    // The class columns have one width, wide enough for the longest word of any class's heading:
    // a long name wraps between its words, every word whole.
    QList<QLabel*> headings;
    int classColumnWidth = kClassColumnWidth;
    for (qsizetype c = 0; c < m_classes.size(); ++c) {
        const QJsonObject& row = m_classes[c];
        QString heading = row.value(QStringLiteral("name")).toString();
        // The level is added only when it is a JSON number; a missing, null or text level leaves
        // the name alone.
        if (row.value(QStringLiteral("level")).isDouble())
            heading += QStringLiteral("\nLevel ") +
                       school::school_rows::text(row, QStringLiteral("level"));
        QLabel* label = theme::label(heading, theme::TextRole::BodySmall);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // The split is on any white space, so the line break before "Level" separates words too.
        // If the longest word measures 130 pixels, the width becomes max(110, 130 + 2) = 132; if
        // no word is wider than 108, it stays 110.
        for (const QString& word :
             heading.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            classColumnWidth =
                std::max(classColumnWidth, label->fontMetrics().horizontalAdvance(word) + 2);
        headings.append(label);
        m_grid->addWidget(label, 0, static_cast<int>(c) + 1);
    }
    // The width is known only after the last heading has been measured, hence a second pass over
    // the labels.
    for (QLabel* label : headings)
        label->setFixedWidth(classColumnWidth);
    for (qsizetype s = 0; s < m_subjects.size(); ++s) {
        const QJsonObject& subject = m_subjects[s];
        const QString subjectName = subject.value(QStringLiteral("name")).toString();
        // Row 0 holds the class headings and column 0 the subject names, so subject s sits in row
        // s + 1 and class c in column c + 1. The first subject and first class meet at (1, 1).
        const int gridRow = static_cast<int>(s) + 1;
        m_grid->addWidget(theme::label(subjectName), gridRow, 0);
        for (qsizetype c = 0; c < m_classes.size(); ++c) {
            const QString classId = idOf(m_classes[c]);
            const QString subjectId = idOf(subject);
            QWidget* cell;
            // value() gives an empty set for a class that has no entry in m_offered, so its whole
            // column is dashes.
            if (m_offered.value(classId).contains(subjectId)) {
                auto* box = new QCheckBox;
                // The key joins class and subject, and save() splits it again at "::" in that
                // order. The box carries it as a property for refresh(), while the lambda holds
                // its own copy for toggle().
                const QString key = staff::teacher_rules::assignmentKey(classId, subjectId);
                box->setAccessibleName(subjectName + QStringLiteral(" in ") +
                                       m_classes[c].value(QStringLiteral("name")).toString());
                box->setProperty("key", key);
                connect(box, &QCheckBox::toggled, this,
                        [this, key](bool ticked) { toggle(key, ticked); });
                cell = box;
            } else {
                QLabel* dash = theme::label(QStringLiteral("—"), theme::TextRole::Body,
                                            theme::Tone::Secondary, false);
                dash->setToolTip(QStringLiteral("This subject is not configured for this class."));
                cell = dash;
            }
            m_grid->addWidget(cell, gridRow, static_cast<int>(c) + 1, Qt::AlignCenter);
        }
    }
    // The grid's widgets become children of m_gridHost when the grid is attached here. Until then
    // refresh() would not find the boxes.
    layout->addLayout(m_grid);
    layout->addStretch(1);
}

void TeachingAssignmentsDialog::changeYear(const QString& yearId) {
    // Choosing the year already shown must not reload the stored keys, as that would drop ticks
    // not yet saved.
    if (yearId == m_yearId)
        return;
    m_yearId = yearId;
    // Unsaved ticks of the year being left are dropped here. The grid itself stays, because load()
    // reads the class links without naming a year.
    m_selection = staff::teacher_rules::savedKeys(m_assignments, m_teacherId, m_yearId);
    refresh();
}

void TeachingAssignmentsDialog::toggle(const QString& key, bool ticked) {
    // The contains() test keeps a key from entering twice, which would make the selected count too
    // high and send the same item twice in save().
    if (ticked && !m_selection.contains(key))
        m_selection.append(key);
    else if (!ticked)
        m_selection.removeAll(key);
    refresh();
}

void TeachingAssignmentsDialog::refresh() {
    const int count = static_cast<int>(m_selection.size());
    m_badge->setText(QString::number(count) + QStringLiteral(" selected"));
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    m_yearField->setVisible(!m_years.isEmpty());
    m_year->setEnabled(!m_saving);
    m_clear->setVisible(count > 0);
    m_clear->setEnabled(!m_saving);
    QString info = QStringLiteral("Select the subjects taught in each class. A dash means the "
                                  "class subject is not configured.");
    if (count > 0)
        info += QLatin1Char(' ') + QString::number(count) + QStringLiteral(" selected");
    m_info->setText(info);
    for (QCheckBox* box : m_gridHost->findChildren<QCheckBox*>()) {
        // setChecked() emits toggled when the state changes, which would call toggle() and so
        // refresh() again in the middle of this loop. With signals blocked, only the user's own
        // clicks reach toggle().
        const QSignalBlocker blocker(box);
        box->setChecked(m_selection.contains(box->property("key").toString()));
        box->setEnabled(!m_saving);
    }
    m_cancel->setEnabled(!m_saving);
    m_saveButton->setText(m_saving ? QStringLiteral("Saving...")
                                   : QStringLiteral("Save assignments"));
    // An empty selection does not switch the button off: saving with nothing ticked is how a
    // teacher's year is cleared.
    m_saveButton->setEnabled(!m_loading && !m_saving && m_unread.isEmpty());
}

QCoro::Task<void> TeachingAssignmentsDialog::save() {
    // Only what was read and shown is saved.
    if (m_loading || !m_unread.isEmpty())
        co_return;
    if (m_yearId.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Please select an academic year."));
        co_return;
    }
    QPointer<TeachingAssignmentsDialog> self(this);
    m_saving = true;
    refresh();
    // The keys are copied so that the items sent and the count reported at the end come from the
    // same list, whatever happens to m_selection during the wait.
    const QList<QString> keys = m_selection;
    try {
        QList<staff::TeachingAssignmentItem> items;
        for (const QString& key : keys) {
            const QStringList halves = key.split(QStringLiteral("::"));
            // A key must have two halves and an active link. The test runs over the whole list
            // before the request, so one bad key throws and nothing is sent.
            if (halves.size() != 2 || !m_offered.value(halves[0]).contains(halves[1]))
                throw FormatError(QStringLiteral("A selected subject is not active for this "
                                                 "class."));
            items.append({halves[0], halves[1]});
        }
        // These copies live in the coroutine's frame, so the request and the reload after it can
        // finish even if the dialog is destroyed meanwhile. That is also why reload is called
        // without testing self: the page needs the new data either way.
        const QString teacherId = m_teacherId;
        const QString yearId = m_yearId;
        const Reload reload = m_reload;
        co_await staff::TeachersService().replaceAssignments(items, teacherId, yearId);
        if (reload)
            co_await reload();
        // self is tested first, since isVisible() is a member call and needs a living dialog. A
        // dialog that is already hidden closes nothing and reports nothing.
        if (self && isVisible()) {
            // The report goes to the parent, because accept() closes the dialog it would otherwise
            // appear on.
            QWidget* page = parentWidget();
            accept();
            SnackBar::show(page ? page : this,
                           staff::teacher_rules::savedReport(static_cast<int>(keys.size())));
            co_return;
        }
    } catch (...) {
        if (self && isVisible())
            SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
    // A save that closed the dialog has returned above, so a dialog still visible here is one
    // whose save failed. It becomes usable again with its ticks kept.
    if (self && isVisible()) {
        m_saving = false;
        refresh();
    }
}

} // namespace velmora::app
