/*
 * Builds the cards and controls of a learner's portal from a snapshot of JSON data and returns
 * each as a widget for the caller to place. Controls that the caller has to connect come back
 * through pointer arguments, already filled and set. The cards get their heading from cardWith(),
 * which also hands back the layout that their rows go into. The results table is not built afresh:
 * resultsTable() makes it once and resultsCard() refills it. Missing data gives a dash, a default
 * word, a sentence or no line at all, so an empty object still yields a complete card.
 */
#include "app/features/portal/portal_dashboard_sections.h"

#include "app/core/common/row_values.h"
#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_snapshot.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/photo_thumb.h"
#include "app/widgets/sideways_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace velmora::app::portal_sections {

namespace {

// Marks a figure that is absent, so that a missing average is not mistaken for a real 0.
const QString kDash = QStringLiteral("—");

// Reads a field that may be stored as a number or as text: 12.0 gives "12" and "A7" stays "A7". An
// absent key, a null or a boolean gives an empty string, which callers take as nothing to show.
QString textOf(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

// Makes a card with its heading row already in place. *rows receives the vertical layout under
// that heading, so whatever the caller adds later lands below the title in the order it is added.
// The layout belongs to the card's inner widget; the caller only borrows the pointer.
QWidget* cardWith(const QString& title, QVBoxLayout** rows, QWidget* beside = nullptr) {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(theme::label(title, theme::TextRole::Heading));
    // Added before the stretch, so the extra widget stands right after the title and the free
    // width stays at the right edge.
    if (beside)
        head->addWidget(beside);
    head->addStretch(1);
    layout->addLayout(head);
    *rows = layout;
    return paddedCard(inner, 18);
}

// One figure with its icon above and its caption below. The stretch at the end takes up spare
// height, so the content of tiles side by side starts at the same level.
QWidget* tile(const QString& iconName, const QString& value, const QString& label) {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(theme::iconLabel(iconName, theme::toneColour(theme::Tone::Accent), 24));
    layout->addWidget(theme::label(value, theme::TextRole::Headline));
    layout->addWidget(theme::label(label, theme::TextRole::Body, theme::Tone::Secondary));
    layout->addStretch(1);
    QWidget* card = paddedCard(inner, 16);
    // The height follows the text scale read from the finished card, so larger text gets a taller
    // tile and the tiles in a row stay equally tall.
    card->setFixedHeight(portal::tileHeight(theme::textScale(card)));
    return card;
}

// A picker under its caption.
QWidget* captionedPicker(const QString& caption, QComboBox* picker) {
    auto* field = new QWidget;
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(
        theme::label(caption, theme::TextRole::CaptionStrong, theme::Tone::Secondary));
    layout->addWidget(picker);
    return field;
}

// Used twice: as the padding of the learner's card, and in LearnerHeader::resizeEvent() to work
// back from the inner width to the card's width. The two uses must agree, or the arrangement
// changes at the wrong width.
constexpr int kCardPadding = 18;
constexpr int kPickerWidth = 240;

// The learner's photo, details and pickers, arranged by the width of the card they stand in:
// from 680 the photo at the left and the two pickers 240 wide side by side; narrower the photo
// above the details and each picker across the full width.
class LearnerHeader : public QWidget {
public:
    // pickers must already sit in the layout of details, since only the photo and details are
    // added here. pickerFields holds the widgets inside pickers and must not be empty, because
    // minimumSizeHint() reads the first one. The closing arrange(true) gives the header a definite
    // arrangement before its first resize.
    LearnerHeader(QWidget* photo, QWidget* details, QBoxLayout* pickers,
                  QList<QWidget*> pickerFields)
        : m_photo(photo)
        , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
        , m_pickers(pickers)
        , m_fields(std::move(pickerFields)) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(12);
        m_layout->addWidget(photo, 0, Qt::AlignTop);
        m_layout->addWidget(details, 1);
        arrange(true);
    }

    // As narrow as the stacked arrangement allows, so a narrow window can stack it.
    QSize minimumSizeHint() const override {
        // Left to the layout, the wide arrangement would ask for at least 76 + 12 + 240 + 12 + 240
        // = 580, and the header could never become narrow enough to stack. A field's own hint
        // comes from its caption and picker, not from the 240 set on it, so it serves for both
        // arrangements.
        return {std::max(m_photo->width(), m_fields.first()->minimumSizeHint().width()),
                QWidget::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The event gives the width inside the card, while the threshold is meant for the card
        // itself, so the padding of both sides is added back: 644 inside plus 36 is a card of 680.
        arrange(event->size().width() + 2 * kCardPadding >= breakpoint::row(680));
    }

private:
    void arrange(bool wide) {
        // An empty m_wide equals neither true nor false, so the first call goes through. Later
        // calls do work only when the threshold is crossed, which spares a new layout on each step
        // of a resize.
        if (wide == m_wide)
            return;
        m_wide = wide;
        m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Stacked, the photo would have the whole width of the header to stand in; the left
        // alignment keeps it at the edge, in line with the details.
        m_layout->setAlignment(m_photo, wide ? Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        m_pickers->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        for (QWidget* field : m_fields) {
            // Equal minimum and maximum fix the field at 240. When stacked both limits are lifted
            // again, or the field would keep its old width instead of filling the card.
            field->setMinimumWidth(wide ? kPickerWidth : 0);
            field->setMaximumWidth(wide ? kPickerWidth : QWIDGETSIZE_MAX);
        }
        // Left alignment keeps the two fields together, 240 + 12 + 240 = 492 wide, at the start of
        // a wider row. An empty alignment lets the stacked pickers stretch over the full width.
        m_pickers->setAlignment(wide ? Qt::AlignLeft : Qt::Alignment());
    }

    QWidget* m_photo;
    QBoxLayout* m_layout;
    QBoxLayout* m_pickers;
    QList<QWidget*> m_fields;
    // Empty until the constructor's call to arrange(); after that, the arrangement now in force.
    std::optional<bool> m_wide;
};

} // namespace

// The pickers are filled and set to the snapshot's learner and term before they are handed out, so
// signals connected by the caller afterwards do not fire for these first changes. Both pickers
// belong to the returned card and go with it.
QWidget* learnerHeader(const portal::PortalSnapshot& snapshot, QComboBox** learnerPicker,
                       QComboBox** termPicker) {
    const QJsonObject learner = snapshot.learner();
    auto* photo = new PhotoThumb(QSize(76, 76), 14);
    photo->setFallbackIcon(QStringLiteral("person"));
    const QString reference = learner.value(QStringLiteral("photo_url")).toString().trimmed();
    // A blank reference starts no loading, and the thumb stays with its person icon.
    if (!reference.isEmpty())
        photo->loadLearnerPhoto(reference);

    const QString name = learner.value(QStringLiteral("full_name")).toString();
    auto* details = new QWidget;
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(6);
    detailsLayout->addWidget(
        theme::label(name.isEmpty() ? QStringLiteral("Learner") : name, theme::TextRole::Headline));
    // The code goes through textOf() so that it shows whether it is stored as a number or as text.
    detailsLayout->addWidget(
        theme::label(joinPresent({textOf(learner, QStringLiteral("student_code")),
                                  textOf(learner, QStringLiteral("gender"))},
                                 QStringLiteral("  ·  ")),
                     theme::TextRole::Body, theme::Tone::Secondary));

    auto* learners = new QComboBox;

    learners->setAccessibleName(QStringLiteral("Learner"));
    // The id travels as the item's data, so the caller can read the chosen learner's id from the
    // picker, and two learners with the same name remain distinct.
    for (const QJsonObject& row : snapshot.learners)
        learners->addItem(row.value(QStringLiteral("full_name")).toString(),
                          row.value(QStringLiteral("id")).toString());
    // findData() gives -1 for an id that is not in the list; the first learner is then selected
    // instead of leaving the picker blank.
    learners->setCurrentIndex(std::max(0, learners->findData(snapshot.learnerId)));
    auto* terms = new QComboBox;
    terms->setAccessibleName(QStringLiteral("Term"));
    for (const QJsonObject& term : snapshot.terms) {
        // The year's name comes from an object nested in the term, so that terms of the same name
        // in different years can be told apart, as in "2030 · Term 1".
        const QJsonObject year = term.value(QStringLiteral("academic_years")).toObject();
        terms->addItem(joinPresent({year.value(QStringLiteral("name")).toString(),
                                    term.value(QStringLiteral("name")).toString()},
                                   QStringLiteral(" · ")),
                       term.value(QStringLiteral("id")).toString());
    }
    // Without a term id the picker stays at its first entry, which Qt selects as soon as an item
    // is added to an empty box. An id that is not among the terms gives -1 and leaves the picker
    // blank.
    if (snapshot.termId)
        terms->setCurrentIndex(terms->findData(*snapshot.termId));
    *learnerPicker = learners;
    *termPicker = terms;

    // The learner's field stands first, and LearnerHeader takes its minimum width from that one.
    const QList<QWidget*> fields{captionedPicker(QStringLiteral("Learner"), learners),
                                 captionedPicker(QStringLiteral("Term"), terms)};
    auto* pickers = new QBoxLayout(QBoxLayout::LeftToRight);
    pickers->setSpacing(12);
    for (QWidget* field : fields)
        pickers->addWidget(field);
    // Handing the layout over here makes details its owner; LearnerHeader keeps a plain pointer to
    // it and turns its direction later.
    detailsLayout->addLayout(pickers);
    return paddedCard(new LearnerHeader(photo, details, pickers, fields), kCardPadding);
}

// Shows between one and four tiles: results add two, attendance adds one, and the class tile needs
// no right. Without an overview an empty object takes its place, so the tiles still appear, with a
// dash for the average and the class and "0/0" for the subjects.
QWidget* figures(const portal::PortalSnapshot& snapshot) {
    const QJsonObject overview = snapshot.overview.value_or(QJsonObject());
    auto* grid = new QWidget;
    auto* layout =
        new ColumnGridLayout(ColumnGridLayout::thresholds({{980, 4}, {620, 2}}), 12, {}, grid);
    layout->setContentsMargins(0, 0, 0, 0);
    if (snapshot.can(QStringLiteral("can_view_results"))) {
        const QJsonValue average = overview.value(QStringLiteral("average"));
        layout->addWidget(
            tile(QStringLiteral("insights"),
                 average.isDouble() ? QString::number(average.toDouble(), 'f', 1) : kDash,
                 QStringLiteral("Average")));
        // Completed subjects over all subjects, such as "7/9"; toInt() gives 0 for a count that is
        // missing.
        layout->addWidget(
            tile(QStringLiteral("menu_book"),
                 QString::number(overview.value(QStringLiteral("completed_subjects")).toInt()) +
                     QStringLiteral("/") +
                     QString::number(overview.value(QStringLiteral("subject_count")).toInt()),
                 QStringLiteral("Subjects")));
    }
    // The percentage comes from portal::attendanceOf(), as do the days in attendanceCard(), so the
    // tile and the card rest on the same figures.
    if (snapshot.can(QStringLiteral("can_view_attendance")))
        layout->addWidget(tile(QStringLiteral("event_available"),
                               portal::attendanceOf(overview).percentText(),
                               QStringLiteral("Attendance")));
    const QString className =
        overview.value(QStringLiteral("class")).toObject().value(QStringLiteral("name")).toString();
    layout->addWidget(tile(QStringLiteral("class"), className.isEmpty() ? kDash : className,
                           QStringLiteral("Class")));
    return grid;
}

// Starts without rows and without a parent; resultsCard() fills it and takes it into a card. It
// can be neither edited, selected nor focused, so it serves purely for reading. The order of the
// headers must match the order of the cells in resultsCard().
QTableWidget* resultsTable() {
    const QStringList headers{QStringLiteral("SUBJECT"),   QStringLiteral("SBA /30"),
                              QStringLiteral("EXAMS /70"), QStringLiteral("TOTAL /100"),
                              QStringLiteral("GRADE"),     QStringLiteral("POSITION"),
                              QStringLiteral("REMARK")};
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setStretchLastSection(true);
    // The height is worked out from the present rows, so the table needs no vertical scrolling of
    // its own. With a header of 30, five rows of 30 and a frame of 1 it is 30 + 150 + 2 + 2 = 184.
    // The hidden vertical header still knows the total height of the rows.
    showAllRows(table, [table] {
        return table->horizontalHeader()->sizeHint().height() + table->verticalHeader()->length() +
               2 * table->frameWidth() + 2;
    });
    keepPlaceOf(table);
    return table;
}

// Refills the shared table and moves it into the new card. From then on the table is a child of
// that card, so it has to be taken out before the card is deleted if it is to be filled again.
// With no subjects the function returns early, leaving the table where it was with its former
// rows.
QWidget* resultsCard(const QJsonObject& overview, QTableWidget* table) {
    QVBoxLayout* rows = nullptr;
    QWidget* card = cardWith(QStringLiteral("Approved results"), &rows);
    const QJsonArray subjects = overview.value(QStringLiteral("subjects")).toArray();
    if (subjects.isEmpty()) {
        rows->addWidget(
            theme::label(QStringLiteral("No approved subject results are available for this term."),
                         theme::TextRole::Body, theme::Tone::Secondary));
        return card;
    }
    // Clears the cells but keeps the column headers. Setting the row count next drops surplus rows
    // when the new term has fewer subjects.
    table->clearContents();
    table->setRowCount(int(subjects.size()));
    for (int r = 0; r < subjects.size(); ++r) {
        const QJsonObject row = subjects.at(r).toObject();
        const QString proficiency = row.value(QStringLiteral("proficiency")).toString();
        const QString remark = row.value(QStringLiteral("remark")).toString();
        const QString name = row.value(QStringLiteral("subject"))
                                 .toObject()
                                 .value(QStringLiteral("name"))
                                 .toString();
        // Seven cells in the order of the headers in resultsTable(). The last column prefers the
        // proficiency, then the remark, then a dash, so a remark is not shown when both are
        // present.
        const QStringList cells{name,
                                portal::scoreText(row.value(QStringLiteral("internal_score"))),
                                portal::scoreText(row.value(QStringLiteral("exam_score"))),
                                portal::scoreText(row.value(QStringLiteral("total_score"))),
                                portal::valueOrDash(row.value(QStringLiteral("grade"))),
                                portal::valueOrDash(row.value(QStringLiteral("position"))),
                                !proficiency.isEmpty() ? proficiency
                                : !remark.isEmpty()    ? remark
                                                       : kDash};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 1 to 3 hold the scores; right alignment lines up their digits.
            if (c >= 1 && c <= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes it at the next clearContents().
            table->setItem(r, c, item);
        }
    }
    // Has to follow the filling, since the widths are measured from the cells. The last column
    // still stretches over what remains.
    table->resizeColumnsToContents();
    rows->addWidget(table);
    return card;
}

// The sentence with the days is shown even when there are none. The bar appears only with at least
// one school day, as there is no share to draw otherwise.
QWidget* attendanceCard(const QJsonObject& overview) {
    QVBoxLayout* rows = nullptr;
    QWidget* card = cardWith(QStringLiteral("Attendance"), &rows);
    const portal::AttendanceFigure figure = portal::attendanceOf(overview);
    rows->addWidget(
        theme::label(QString::number(figure.present) + QStringLiteral(" days present out of ") +
                     QString::number(figure.schoolDays) + QStringLiteral(" school days")));
    if (figure.schoolDays > 0) {
        QProgressBar* bar = busyBar(8);
        // A fixed range turns the bar into a measure, and 1000 steps let it show tenths of a
        // percent. A share of 0.75 sets 750; the cast drops any fraction of a step.
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(figure.share() * 1000));
        rows->addWidget(bar);
    }
    return card;
}

// *download is cleared before anything else, so a card without a button leaves a null pointer for
// the caller to test before connecting. Only the offered state goes on to the button and the
// remarks; the other states get one sentence.
QWidget* reportCard(const QJsonObject& overview, QPushButton** download) {
    *download = nullptr;
    const QJsonObject report = overview.value(QStringLiteral("report")).toObject();
    const portal::ReportCardState state = portal::reportCardState(overview);
    const bool offered = state == portal::ReportCardState::Offered;
    QVBoxLayout* rows = nullptr;
    QWidget* card = cardWith(QStringLiteral("Published report card"), &rows,
                             offered ? parts::tag(QStringLiteral("Published")) : nullptr);
    if (!offered) {
        rows->addWidget(theme::label(
            state == portal::ReportCardState::NotPublished
                ? QStringLiteral("No published report card is available for this term.")
                : QStringLiteral("The school is updating this report card."),
            theme::TextRole::Body, theme::Tone::Secondary));
        return card;
    }
    QPushButton* button = theme::button(QStringLiteral("Download / share report card"));
    button->setIcon(
        theme::icon(QStringLiteral("download"), theme::toneColour(theme::Tone::OnAccent)));
    rows->addWidget(button, 0, Qt::AlignLeft);
    *download = button;
    // Pairs of caption and JSON key, in the order shown. A line whose value is empty is left out,
    // so a report without a promotion has no "Promoted to".
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("Conduct"), QStringLiteral("conduct")},
        {QStringLiteral("Attitude"), QStringLiteral("attitude")},
        {QStringLiteral("Interest"), QStringLiteral("interest")},
        {QStringLiteral("Promoted to"), QStringLiteral("promoted_to")},
        {QStringLiteral("Class Teacher"), QStringLiteral("class_teacher_remarks")},
        {QStringLiteral("Headteacher"), QStringLiteral("headteacher_remarks")}};
    for (const auto& [label, key] : lines) {
        const QString value = textOf(report, key);
        if (!value.isEmpty())
            rows->addWidget(theme::label(label + QStringLiteral(": ") + value));
    }
    return card;
}

// Shows the announcements in the order of the list, without sorting or filtering them here.
QWidget* announcementsCard(const QList<QJsonObject>& announcements) {
    QVBoxLayout* rows = nullptr;
    QWidget* card = cardWith(QStringLiteral("School announcements"), &rows);
    if (announcements.isEmpty()) {
        rows->addWidget(
            theme::label(QStringLiteral("No active announcements are available for this account."),
                         theme::TextRole::Body, theme::Tone::Secondary));
        return card;
    }
    bool first = true;
    for (const QJsonObject& announcement : announcements) {
        // The divider goes before each announcement except the first, so none is left hanging
        // under the last one.
        if (!first)
            rows->addWidget(parts::divider());
        first = false;
        const QString title = announcement.value(QStringLiteral("title")).toString();
        rows->addWidget(theme::label(title.isEmpty() ? QStringLiteral("Announcement") : title,
                                     theme::TextRole::BodyStrong));
        rows->addWidget(theme::label(announcement.value(QStringLiteral("message")).toString()));
        // An announcement without a publishing time simply has no date line.
        const QString when = announcement.value(QStringLiteral("published_at")).toString();
        if (!when.isEmpty())
            rows->addWidget(theme::label(portal::announcementDate(when), theme::TextRole::Caption,
                                         theme::Tone::Secondary));
    }
    return card;
}

// Returns a centred column and hands both buttons back through the pointers, which must not be
// null.
QWidget* errorView(const QString& sentence, QPushButton** tryAgain, QPushButton** signOut) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 48, 0, 0);
    column->setSpacing(14);
    column->addWidget(
        theme::iconLabel(QStringLiteral("lock"), theme::toneColour(theme::Tone::Accent), 48, 64), 0,
        Qt::AlignHCenter);
    QLabel* text = theme::label(sentence, theme::TextRole::Body);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    *tryAgain = theme::button(QStringLiteral("Try again"));
    (*tryAgain)->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::OnAccent)));
    *signOut = theme::button(QStringLiteral("Sign out"), theme::ButtonStyle::Outlined);
    (*signOut)->setIcon(
        theme::icon(QStringLiteral("logout"), theme::toneColour(theme::Tone::Accent)));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(*tryAgain);
    buttons->addWidget(*signOut);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // As wide as a card can be read comfortably, in the middle of the page.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The stretches 1, 4 and 1 give the content about two thirds of the width until it reaches
    // 520. On a page 900 wide it would get 600, is held at 520, and the sides share the remaining
    // 380.
    content->setMaximumWidth(520);
    row->addWidget(content, 4);
    row->addStretch(1);
    return holder;
}

} // namespace velmora::app::portal_sections
