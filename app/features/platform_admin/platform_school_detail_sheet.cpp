/*
 * Shows one school's record in a sheet, fetched by its id. refresh() drives everything: it empties
 * the one layout, m_column, and fills it with a busy bar, then with either the details or an error
 * and a Retry button. Retry and the refresh button lead back to refresh(), so requests can
 * overlap, and the ticket from m_loads decides which of them may draw. The height is set
 * separately, when the sheet is shown inside its window.
 */
#include "app/features/platform_admin/platform_school_detail_sheet.h"

#include "app/core/common/friendly_error.h"
#include "app/core/platform_admin/platform_admin_presentation.h"
#include "app/core/platform_admin/platform_admin_service.h"
#include "app/theme/styles.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/support_sheet_parts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using namespace platform_admin;

// Share of the window's height the sheet takes: 880 pixels of 1000.
constexpr double kHeightShare = 0.88;

// For values a user may want to copy, such as an email or a school code; headings and notes use
// the plain theme label.
QLabel* selectable(const QString& text, theme::TextRole role = theme::TextRole::Body,
                   theme::Tone tone = theme::Tone::Normal) {
    QLabel* label = theme::label(text, role, tone);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* divider() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    theme::setSurface(line, theme::Surface::Divider);
    return line;
}

// Shared by the contacts and the audit events, so both lists keep the same two-line look.
QWidget* listRow(const QString& title, const QString& subtitle) {
    auto* row = new QWidget;
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(2);
    lines->addWidget(selectable(title, theme::TextRole::BodyStrong));
    lines->addWidget(selectable(subtitle, theme::TextRole::BodySmall, theme::Tone::Secondary));
    return row;
}

} // namespace

// m_column is created on this widget, which installs it as the layout. refresh() comes last
// because it draws into m_column at once, before its first wait.
PlatformSchoolDetailSheet::PlatformSchoolDetailSheet(QString schoolId, QWidget* parent)
    : QWidget(parent)
    , m_schoolId(std::move(schoolId))
    , m_column(new QVBoxLayout(this)) {
    setWindowTitle(QStringLiteral("School details"));
    m_column->setContentsMargins(20, 10, 20, 16);
    m_column->setSpacing(12);
    refresh();
}

QCoro::Task<void> PlatformSchoolDetailSheet::refresh() {
    // Taking a ticket makes the earlier ones outdated. If refresh is asked for twice, the first
    // answer is dropped even when it arrives after the second.
    const LatestRequest::Ticket latest = m_loads.next();
    m_loading = true;
    showLoading();
    // A copy held by the coroutine, so the request does not lean on a member of a sheet that may
    // be closed while it runs.
    const QString id = m_schoolId;
    QJsonObject details;
    std::exception_ptr failure;
    try {
        PlatformAdminService service;
        details = co_await service.schoolDetails(id);
    } catch (...) {
        // The failure is kept instead of shown here, so that it passes the same check as an
        // answer: an outdated request must not put its error over newer details.
        failure = std::current_exception();
    }
    if (!latest.isLatest())
        co_return; // closed, or a newer request answers instead
    // Members are touched only from here on, after the check. An outdated request therefore cannot
    // end the loading state of the newer one.
    m_loading = false;
    if (failure)
        showFailure(FriendlyError::message(failure));
    else
        showDetails(details);
}

// Clears the previous view along with its buttons, so a refresh replaces the details with the busy
// bar until the answer comes. The stretches above and below keep the bar in the middle.
void PlatformSchoolDetailSheet::showLoading() {
    parts::clearLater(m_column);
    m_column->addWidget(grabHandle(), 0, Qt::AlignHCenter);
    m_column->addStretch(1);
    auto* spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 4);
    m_column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_column->addStretch(1);
    showLayoutWidgets(m_column);
}

void PlatformSchoolDetailSheet::showFailure(const QString& sentence) {
    parts::clearLater(m_column);
    m_column->addWidget(grabHandle(), 0, Qt::AlignHCenter);
    m_column->addStretch(1);
    QLabel* text = theme::label(sentence, theme::TextRole::Body, theme::Tone::Error);
    text->setAlignment(Qt::AlignCenter);
    m_column->addWidget(text);
    QPushButton* retry = theme::button(QStringLiteral("Retry"), theme::ButtonStyle::Outlined);
    // Starts over with a new ticket, and the error gives way to the busy bar.
    connect(retry, &QPushButton::clicked, this, [this] { refresh(); });
    m_column->addWidget(retry, 0, Qt::AlignHCenter);
    m_column->addStretch(1);
    showLayoutWidgets(m_column);
}

// Reads the school's own fields from the nested "school" object, while the counts, staff and audit
// lie beside it. A missing "school" gives an empty object, so the sheet is still drawn, with the
// fallback title.
void PlatformSchoolDetailSheet::showDetails(const QJsonObject& details) {
    parts::clearLater(m_column);
    m_column->addWidget(grabHandle(), 0, Qt::AlignHCenter);
    const QJsonObject school = details.value(QStringLiteral("school")).toObject();

    // Everything but the grab handle goes into this widget, which the scroll area takes below; the
    // header with its buttons therefore scrolls with the rest.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(8);

    auto* titles = new QWidget;
    auto* titleLines = new QVBoxLayout(titles);
    titleLines->setContentsMargins(0, 0, 0, 0);
    QString name = school.value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        name = QStringLiteral("School");
    titleLines->addWidget(theme::label(name, theme::TextRole::Headline));
    QPushButton* again =
        sheetIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh school details"));
    connect(again, &QPushButton::clicked, this, [this] { refresh(); });
    QPushButton* close = sheetIconButton(QStringLiteral("close"), QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { closeSheet(this); });
    column->addWidget(sheetHeader(supportAvatar(QStringLiteral("domain")), titles, {again, close}));

    // Captures the layout pointer by value; each call appends one "caption: value" label, so the
    // order of the calls is the order on screen.
    const auto line = [column](const QString& caption, const QString& value) {
        column->addWidget(selectable(caption + QStringLiteral(": ") + value));
    };
    line(QStringLiteral("School code"), detailValue(school.value(QStringLiteral("school_code"))));
    line(QStringLiteral("Platform access"), label(school.value(QStringLiteral("platform_status"))));
    // Depends only on the reason having text, not on the platform status, so a reason kept on an
    // active school is listed here.
    const QJsonValue reason = school.value(QStringLiteral("suspension_reason"));
    if (!reason.toString().trimmed().isEmpty())
        line(QStringLiteral("Suspension reason"), detailValue(reason));
    line(QStringLiteral("Email"), detailValue(school.value(QStringLiteral("email"))));
    line(QStringLiteral("Phone"), detailValue(school.value(QStringLiteral("phone"))));
    line(QStringLiteral("Region"), detailValue(school.value(QStringLiteral("region"))));
    line(QStringLiteral("District"), detailValue(school.value(QStringLiteral("district"))));
    line(QStringLiteral("Address"), detailValue(school.value(QStringLiteral("address"))));
    line(QStringLiteral("Learners"), detailValue(details.value(QStringLiteral("student_count"))));
    line(QStringLiteral("Portal accounts"),
         detailValue(details.value(QStringLiteral("portal_accounts"))));

    column->addWidget(divider());
    column->addWidget(theme::label(QStringLiteral("School contacts"), theme::TextRole::Heading));
    // A missing list is treated like an empty one if recordsOf yields no records, and the sentence
    // below then stands in for the rows.
    const QList<QJsonObject> staff = recordsOf(details.value(QStringLiteral("staff")));
    if (staff.isEmpty())
        column->addWidget(theme::label(QStringLiteral("No school contacts returned."),
                                       theme::TextRole::Body, theme::Tone::Secondary));
    for (const QJsonObject& person : staff)
        column->addWidget(listRow(person.value(QStringLiteral("full_name")).toString(),
                                  label(person.value(QStringLiteral("role"))) +
                                      QStringLiteral(" · ") +
                                      person.value(QStringLiteral("email")).toString()));

    column->addWidget(divider());
    column->addWidget(
        theme::label(QStringLiteral("Recent audit history (up to 30)"), theme::TextRole::Heading));
    column->addWidget(theme::label(QStringLiteral("Recent events returned by the server, not a "
                                                  "complete audit export. Times use this "
                                                  "device’s timezone."),
                                   theme::TextRole::Caption, theme::Tone::Secondary));
    const QList<QJsonObject> audit = recordsOf(details.value(QStringLiteral("audit")));
    if (audit.isEmpty())
        column->addWidget(theme::label(QStringLiteral("No audit records."), theme::TextRole::Body,
                                       theme::Tone::Secondary));
    // Draws the events in the order received; this loop neither sorts them nor cuts them to a
    // number.
    for (const QJsonObject& event : audit)
        column->addWidget(listRow(event.value(QStringLiteral("action")).toString(),
                                  event.value(QStringLiteral("entity_type")).toString() +
                                      QStringLiteral(" · ") +
                                      auditTime(event.value(QStringLiteral("created_at")))));
    // Takes up the spare height, so a short record stays at the top instead of being spread over
    // the sheet.
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    // The content already has its layout at this point, which QScrollArea needs in order to show
    // it, and the area now owns it.
    scroll->setWidget(content);
    // Lets the content follow the width of the view. With the horizontal bar switched off, a wider
    // content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The stretch gives the scroll area all the height the grab handle leaves.
    m_column->addWidget(scroll, 1);
    showLayoutWidgets(m_column);
}

void PlatformSchoolDetailSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done on showing because only then does the widget sit in its final window. Shown on its own,
    // window() is the widget itself, and taking 0.88 of its own height would shrink it at each
    // show. The cast drops the fraction: 905 gives 796. A later resize of the window alone does
    // not run this again.
    if (QWidget* top = window(); top && top != this)
        setFixedHeight(static_cast<int>(top->height() * kHeightShare));
}

} // namespace velmora::app
