/*
 * Builds the widgets a report card is drawn with, straight from the report's JSON: the readiness
 * banner, the learner's identity, the subject table and the editor for the report details. The
 * view functions keep no state and return new widgets for each drawing, except that the table goes
 * into a scroll box the caller keeps and passes in again. ReportDetailsEditor does keep state, in
 * its fields: showDetails() fills them, values() reads them back, and a press on its button only
 * emits saveRequested, leaving the saving to its owner. Its fields, captions and JSON keys are
 * tied together by their position in columns().
 */
#include "app/features/report_card/report_card_views.h"

#include "app/core/common/row_values.h"
#include "app/core/reports/report_card_rules.h"
#include "app/core/reports/report_card_values.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/photo_thumb.h"
#include "app/widgets/school_logo.h"
#include "app/widgets/status_pill.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using theme::TextRole;
using theme::Tone;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The label is held to the size of its icon, so a layout cannot stretch it and shift the text
// beside it.
QLabel* iconLabel(const QString& name, Tone tone, int size) {
    auto* icon = new QLabel;
    icon->setPixmap(theme::icon(name, theme::toneColour(tone)).pixmap(size, size));
    icon->setFixedSize(size, size);
    return icon;
}

// A status in a pill with its icon before it.
QWidget* chip(const QString& text, const QString& iconName, Tone tone) {
    auto* chip = new QWidget;
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(iconLabel(iconName, tone, 16));
    row->addWidget(new StatusPill(text, tone));
    // The stretch takes up spare width, so the icon and pill stay together at the left of a wide
    // table cell.
    row->addStretch(1);
    return chip;
}

// Picks the look in three steps: a status whose text is "-" becomes a plain label without a pill,
// "approved" a green-light chip in the success tone, and any other status a warning chip.
QWidget* statusChip(const QJsonValue& status) {
    const QString text = reports::report_card_rules::statusText(status);
    if (text == u"-")
        return theme::label(text, TextRole::Body, Tone::Secondary, false);
    if (textOf(status) == u"approved")
        return chip(text, QStringLiteral("verified"), Tone::Success);
    return chip(text, QStringLiteral("schedule"), Tone::Warning);
}

// The table's columns have fixed widths, so a text that does not fit is shortened by the label
// instead of running into the next column.
QLabel* cell(const QString& text, bool bold = false) {
    QLabel* label = new ElidedLabel(text);
    theme::setTextRole(label, bold ? TextRole::BodyStrong : TextRole::Body);
    return label;
}

QWidget* photoAndStatus(const QJsonObject& report) {
    const QJsonObject student = report.value(key("student")).toObject();
    auto* photo = new PhotoThumb(QSize(62, 76), 12);
    photo->setFallbackIcon(QStringLiteral("person_outline"));
    // The signed address is preferred and the plain one used only when it is blank after trimming.
    // With neither, nothing is loaded and the fallback icon set above stands in.
    QString address = textOf(student.value(key("photo_signed_url"))).trimmed();
    if (address.isEmpty())
        address = textOf(student.value(key("photo_url"))).trimmed();
    if (!address.isEmpty())
        photo->load(address);
    const bool published = reports::report_card_rules::isPublished(report);
    QWidget* status =
        published ? chip(QStringLiteral("Published"), QStringLiteral("check_circle"), Tone::Success)
                  : chip(QStringLiteral("Draft"), QStringLiteral("note_alt"), Tone::Accent);
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(photo);
    row->addWidget(status, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

namespace report_card_views {

QWidget* readinessBanner(const QJsonObject& report) {
    const bool ready = reports::report_card_rules::isReady(report);
    auto* banner = new QWidget;
    // A plain QWidget is asked here to paint the background its style gives it, which the coloured
    // surface set next relies on.
    banner->setAttribute(Qt::WA_StyledBackground);
    theme::setSurface(banner, ready ? theme::Surface::SuccessBox : theme::Surface::WarningBox);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    const Tone tone = ready ? Tone::Success : Tone::Warning;
    row->addWidget(
        iconLabel(ready ? QStringLiteral("verified") : QStringLiteral("pending_actions"), tone, 22),
        0, Qt::AlignTop);
    row->addWidget(
        theme::label(reports::report_card_rules::readinessText(report), TextRole::Body, tone), 1);
    return banner;
}

// Puts the school logo and the learner's name and class on one side and the photo with the
// publishing state on the other, or underneath when the page is narrow.
QWidget* learnerIdentity(const QJsonObject& report, bool wide) {
    const QJsonObject student = report.value(key("student")).toObject();
    const QString className = textOf(report.value(key("class")).toObject().value(key("name")));
    const QJsonObject term = report.value(key("term")).toObject();
    // A class "4B", year "2024/2025" and term "Term 1" read "Class 4B  ·  2024/2025  ·  Term 1".
    // The class part always has text: without a name it becomes "Class -".
    const QString line = joinPresent(
        {QStringLiteral("Class ") + (className.isEmpty() ? QStringLiteral("-") : className),
         textOf(rowOf(term, key("academic_years")).value(key("name"))),
         textOf(term.value(key("name")))},
        QStringLiteral("  ·  "));

    auto* text = new QWidget;
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        theme::label(textOf(student.value(key("full_name"))), TextRole::Title, Tone::Normal));
    column->addWidget(theme::label(line, TextRole::Body, Tone::Secondary));
    column->addWidget(theme::label(QStringLiteral("PDF output places the school logo at the "
                                                  "top-left and the learner photo at the "
                                                  "top-right."),
                                   TextRole::Caption, Tone::Secondary));

    auto* named = new QWidget;
    auto* nameRow = new QHBoxLayout(named);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(14);
    QJsonObject school = report.value(key("school")).toObject();
    // The object is a copy, so trimming the address for the logo leaves the caller's report
    // unchanged.
    school.insert(key("logo_url"), textOf(school.value(key("logo_url"))).trimmed());
    nameRow->addWidget(new SchoolLogo(school, 62), 0, Qt::AlignTop);
    nameRow->addWidget(text, 1);

    if (wide) {
        auto* identity = new QWidget;
        auto* row = new QHBoxLayout(identity);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        row->addWidget(named, 1);
        row->addWidget(photoAndStatus(report), 0, Qt::AlignTop);
        return identity;
    }
    auto* identity = new QWidget;
    auto* stacked = new QVBoxLayout(identity);
    stacked->setContentsMargins(0, 0, 0, 0);
    stacked->setSpacing(12);
    stacked->addWidget(named);
    // Aligned to the left so that the photo and chip keep their own width under the name instead
    // of being spread over the page.
    stacked->addWidget(photoAndStatus(report), 0, Qt::AlignLeft);
    return identity;
}

// Scrolls sideways because the table has a fixed width: the wide columns add up to 800 and the 7
// gaps of 10 between them make 870, while the narrow ones come to 820.
KeptScrollArea* subjectsBox() {
    return new KeptScrollArea(KeptScrollArea::Scrolls::Sideways);
}

// Builds a new table for the report and hands it to the given box, then returns that box under a
// heading with the count of approved subjects. As the box is reused, a section returned earlier
// loses it to the new one.
QWidget* subjectResults(const QJsonObject& report, bool wide, KeptScrollArea* box) {
    const QJsonArray subjects = report.value(key("subjects")).toArray();
    int approved = 0;
    for (const QJsonValue& row : subjects)
        approved += textOf(row.toObject().value(key("status"))) == u"approved" ? 1 : 0;

    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Names and widths of the columns in one place. The header cells and the row cells both take
    // their width from here, which is what keeps them in line.
    const QList<std::pair<QString, int>> headers{{QStringLiteral("Subject"), wide ? 210 : 160},
                                                 {QStringLiteral("Class /30"), 64},
                                                 {QStringLiteral("Exam /70"), 64},
                                                 {QStringLiteral("Total"), 56},
                                                 {QStringLiteral("Grade"), 50},
                                                 {QStringLiteral("Position"), 64},
                                                 {QStringLiteral("Status"), 112},
                                                 {QStringLiteral("Remark"), 180}};
    for (int column = 0; column < headers.size(); ++column) {
        QLabel* header =
            theme::label(headers.at(column).first, TextRole::CaptionStrong, Tone::Secondary, false);
        header->setFixedWidth(headers.at(column).second);
        grid->addWidget(header, 0, column);
    }
    // Row 0 of the grid holds the headers, so the subjects start at 1.
    int line = 1;
    for (const QJsonValue& value : subjects) {
        const QJsonObject row = value.toObject();
        const QString subject = textOf(row.value(key("subject")).toObject().value(key("name")));
        // The order must be that of the headers, as each cell takes the width at its own index:
        // the status chip is at 6 and so gets 112.
        const QList<QWidget*> cells{
            cell(subject.isEmpty() ? QStringLiteral("-") : subject),
            cell(reports::report_card_values::score(row.value(key("internal_score")))),
            cell(reports::report_card_values::score(row.value(key("exam_score")))),
            cell(reports::report_card_values::score(row.value(key("total_score"))), true),
            cell(reports::report_card_values::text(row.value(key("grade")))),
            cell(reports::report_card_values::text(row.value(key("position")))),
            statusChip(row.value(key("status"))),
            cell(reports::report_card_values::text(row.value(key("remark")))),
        };
        for (int column = 0; column < cells.size(); ++column) {
            cells.at(column)->setFixedWidth(headers.at(column).second);
            grid->addWidget(cells.at(column), line, column);
        }
        ++line;
    }
    // An empty ninth column, at index 8, takes all spare width, so the eight real ones stay packed
    // at the left when the box is wider than the table.
    grid->setColumnStretch(headers.size(), 1);

    table->setAutoFillBackground(false);
    box->setContent(table);
    // The height depends on the number of subjects and the box is kept from report to report, so
    // it is set again for each table.
    box->setFixedHeight(table->sizeHint().height() + 14);

    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* headingRow = new QHBoxLayout;
    headingRow->addWidget(
        theme::label(QStringLiteral("Subject results"), TextRole::Heading, Tone::Normal, false));
    headingRow->addStretch(1);
    // With 3 of 8 subjects approved this reads "3 / 8 approved"; a report without subjects gives
    // "0 / 0 approved".
    headingRow->addWidget(
        theme::label(QStringLiteral("%1 / %2 approved").arg(approved).arg(subjects.size()),
                     TextRole::BodySmall, Tone::Secondary, false));
    column->addLayout(headingRow);
    column->addWidget(box);
    return section;
}

} // namespace report_card_views

// The keys under which the details are read from the report and sent back. Their order decides
// which field holds which value, so a change here needs the same change in captions() and, if it
// moves the border between short and long fields, in lineFieldCount.
const QStringList& ReportDetailsEditor::columns() {
    static const QStringList names{QStringLiteral("conduct"),
                                   QStringLiteral("attitude"),
                                   QStringLiteral("interest"),
                                   QStringLiteral("promoted_to"),
                                   QStringLiteral("arrears"),
                                   QStringLiteral("class_teacher_remarks"),
                                   QStringLiteral("headteacher_remarks")};
    return names;
}

namespace {

// The captions of the columns, in the same order: five one-line fields, then two of three lines.
const QStringList& captions() {
    static const QStringList names{QStringLiteral("Conduct"),
                                   QStringLiteral("Attitude"),
                                   QStringLiteral("Interest"),
                                   QStringLiteral("Promoted to"),
                                   QStringLiteral("Arrears / Fees note"),
                                   QStringLiteral("Class Teacher's Remarks"),
                                   QStringLiteral("Headteacher's Remarks")};
    return names;
}

// Splits the seven columns: indexes 0 to 4 are in m_lines, while 5 and 6 are in m_notes at 0 and
// 1, which is why this number is subtracted wherever a note is looked up.
constexpr int lineFieldCount = 5;

} // namespace

// Makes one field per column, in the order of columns(), so that the position in m_lines and
// m_notes alone tells which value a field holds.
ReportDetailsEditor::ReportDetailsEditor(QWidget* parent)
    : QWidget(parent)
    , m_save(theme::button(QStringLiteral("Save report details")))
    , m_published(theme::label(QString(), TextRole::Caption, Tone::Secondary)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(theme::label(QStringLiteral("Learner development & report details"),
                                   TextRole::Heading, Tone::Normal));
    auto* lines = new QWidget;
    auto* flow = new FlowLayout(lines, 12);
    for (int index = 0; index < columns().size(); ++index) {
        if (index < lineFieldCount) {
            QLineEdit* field = textField(captions().at(index));
            m_lines.append(field);
            QWidget* block = captioned(captions().at(index), field);
            // One width for all the short fields lets the flow layout wrap them into even columns.
            block->setFixedWidth(230);
            flow->addWidget(block);
        } else {
            QPlainTextEdit* field = notesField(captions().at(index), 3);
            m_notes.append(field);
            // The block of short fields is added when the first note is reached, by then complete,
            // which places it above both notes.
            if (index == lineFieldCount)
                column->addWidget(lines);
            column->addWidget(captioned(captions().at(index), field));
        }
    }
    m_save->setIcon(theme::icon(QStringLiteral("save"), theme::toneColour(Tone::OnAccent)));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_save);
    column->addLayout(actions);
    column->addWidget(m_published);
    // Stays hidden until showDetails() is given details that count as published.
    m_published->hide();
    connect(m_save, &QPushButton::clicked, this, &ReportDetailsEditor::saveRequested);
}

// Overwrites all seven fields, also with empty text where a value is missing, so nothing of the
// previous learner's details is left behind. Text typed but not saved is replaced too, so a mere
// change of layout must not call this.
void ReportDetailsEditor::showDetails(const QJsonObject& details) {
    for (int index = 0; index < columns().size(); ++index) {
        const QString text = textOf(details.value(columns().at(index)));
        if (index < lineFieldCount)
            m_lines.at(index)->setText(text);
        else
            m_notes.at(index - lineFieldCount)->setPlainText(text);
    }
    // isPublished() expects a whole report, so the details are wrapped under the key they have
    // there.
    const bool published =
        reports::report_card_rules::isPublished(QJsonObject{{key("details"), details}});
    m_published->setText(
        published ? reports::report_card_rules::publishedLine(details.value(key("published_at")))
                  : QString());
    m_published->setVisible(published);
}

// Gives all seven keys each time, trimmed at both ends. A cleared field is sent as an empty string
// instead of being left out, so the receiver can tell that it was emptied.
QJsonObject ReportDetailsEditor::values() const {
    QJsonObject values;
    for (int index = 0; index < columns().size(); ++index) {
        const QString text = index < lineFieldCount
                                 ? m_lines.at(index)->text()
                                 : m_notes.at(index - lineFieldCount)->toPlainText();
        values.insert(columns().at(index), text.trimmed());
    }
    return values;
}

// Only the button changes; the fields stay open for typing during a save. The page calls this from
// updateActions(), so it must be fine to repeat with the same value.
void ReportDetailsEditor::setSaving(bool saving) {
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save report details"));
}

} // namespace velmora::app
