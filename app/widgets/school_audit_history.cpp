/*
 * Fetches the school's recorded actions on demand and draws them as a list inside a collapsible
 * card. Opening the section or pressing the refresh button runs load(), which changes the rows,
 * the error and the loading flag and then calls rebuild() to draw the content again from those
 * three. The rows stay unset until a read succeeds, which is how the code tells nothing read yet
 * from an empty history. The read is a coroutine, so the widget may be gone when it resumes and is
 * checked before its members are touched.
 */
#include "app/widgets/school_audit_history.h"

#include "app/core/common/friendly_error.h"
#include "app/core/school/admin_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/expandable_section.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Numbers and booleans become text too; null, arrays, objects and a missing value give an empty
// string.
QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

QWidget* entry(const QJsonObject& row) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    const QJsonValue action = row.value(QStringLiteral("action"));
    // A null or missing action is titled with the word "null", and underscores become spaces, so
    // "mark_updated" reads "mark updated".
    const QString title =
        (action.isNull() || action.isUndefined() ? QStringLiteral("null") : textOf(action))
            .replace(QLatin1Char('_'), QLatin1Char(' '));
    layout->addWidget(theme::label(title, theme::TextRole::BodyStrong));
    const QJsonValue entity = row.value(QStringLiteral("entity_type"));
    const QString entityText =
        entity.isNull() || entity.isUndefined() ? QStringLiteral("school") : textOf(entity);
    layout->addWidget(theme::label(textOf(row.value(QStringLiteral("actor_name"))) +
                                       QStringLiteral(" · ") + entityText,
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(theme::label(
        SchoolAuditHistory::shownTime(row.value(QStringLiteral("created_at")).toString()),
        theme::TextRole::Caption, theme::Tone::Secondary));
    return block;
}

} // namespace

SchoolAuditHistory::SchoolAuditHistory(QWidget* parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout)
    , m_refresh(theme::button(QStringLiteral("Refresh activity"), theme::ButtonStyle::Outlined)) {
    m_refresh->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(8);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(6);
    bodyLayout->addLayout(m_content);
    bodyLayout->addWidget(m_refresh, 0, Qt::AlignLeft);
    m_section = new ExpandableSection(QStringLiteral("School activity history"),
                                      QStringLiteral("Most recent 100 recorded actions"), body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GlassCard(m_section, {QMargins(20, 16, 20, 16), {}, false, {}}));
    // Opening reads only while no rows are held: after a failed first read, closing and reopening
    // tries again, whereas a successful empty answer counts as read.
    connect(m_section, &ExpandableSection::expandedChanged, this, [this](bool open) {
        if (open && !m_rows)
            load();
    });
    sendOnPress(m_refresh, [this] { return load(); });
    rebuild();
}

QCoro::Task<void> SchoolAuditHistory::load() {
    // A call made while a read is running returns without sending another.
    if (m_loading)
        co_return;
    QPointer<SchoolAuditHistory> self(this);
    m_loading = true;
    m_error.clear();
    rebuild();
    try {
        const QList<QJsonObject> rows = co_await school::AdminService().activityHistory();
        if (self)
            m_rows = rows;
    } catch (...) {
        if (self)
            m_error = FriendlyError::message(std::current_exception());
    }
    if (!self)
        co_return;
    m_loading = false;
    rebuild();
}

void SchoolAuditHistory::rebuild() {
    parts::clear(m_content);
    m_refresh->setEnabled(!m_loading);
    if (m_loading)
        m_content->addWidget(busyBar(4));
    if (!m_error.isEmpty())
        m_content->addWidget(theme::label(m_error, theme::TextRole::BodySmall, theme::Tone::Error));
    // Before the first successful read nothing more is drawn; later, the busy bar or an error
    // stands above the rows already held.
    if (!m_rows)
        return;
    if (m_rows->isEmpty())
        m_content->addWidget(theme::label(QStringLiteral("No recorded actions yet."),
                                          theme::TextRole::Body, theme::Tone::Secondary));
    for (qsizetype i = 0; i < m_rows->size(); ++i) {
        if (i > 0)
            m_content->addWidget(rowDivider());
        m_content->addWidget(entry(m_rows->at(i)));
    }
}

QString SchoolAuditHistory::shownTime(const QString& createdAt) {
    // The backend writes microseconds, which a date-time drops: parse the milliseconds and keep
    // the three digits after them, shown when they are not all zero.
    static const QRegularExpression fraction(QStringLiteral("\\.(\\d+)"));
    QString text = createdAt;
    QString micro;
    const QRegularExpressionMatch match = fraction.match(createdAt);
    if (match.hasMatch()) {
        // Pads or cuts the fraction to six digits: "5" becomes "500000", giving 500 milliseconds
        // and "000" microseconds, while "123456789" becomes "123456". Padding goes on the right
        // because these are decimal places, so the value stays the same.
        const QString digits = match.captured(1).leftJustified(6, QLatin1Char('0'), true);
        micro = digits.mid(3);
        // Only the digits are swapped, so a zone suffix after them stays for the parser:
        // "10:00:00.123456Z" is parsed as "10:00:00.123Z".
        text.replace(match.capturedStart(1), match.capturedLength(1), digits.left(3));
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return createdAt;
    QString shown = time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The formatted time ends in milliseconds, so the kept digits can be appended directly: ".123"
    // followed by "456" shows as ".123456".
    if (!micro.isEmpty() && micro != QStringLiteral("000"))
        shown += micro;
    return shown;
}

} // namespace velmora::app
