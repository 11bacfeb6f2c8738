/*
 * Builds the read-only summary of one marks sheet: a wrapping row of pills above tiles for its
 * class and exam components. The constructor creates everything once from the sheet and the scope.
 * Afterwards refreshCounts() rewrites the count pill and resizeEvent() turns the tiles between a
 * row and a column; a changed status or scheme needs a new widget. The sheet is held by reference,
 * so it must outlive the widget.
 */
#include "app/features/marks/marks_period_summary.h"

#include "app/core/assessment/mark_rules.h"
#include "app/core/assessment/marks_sheet.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <cmath>

namespace velmora::app {

namespace {

// Width of the whole widget in pixels from which the tiles stand side by side: 720 gives a row,
// 719 a column.
constexpr int sideBySideWidth = 720;

QLabel* pill(const QString& text, theme::Tone tone) {
    QLabel* shown = theme::label(text, theme::TextRole::BodySmall, tone, false);
    theme::setSurface(shown, theme::Surface::Pill);
    return shown;
}

// The comparison is exact, so it needs the raw status and not the upper-cased text of the pill.
// Any other status, an empty one included, gets the warning tone.
theme::Tone statusTone(const QString& status) {
    if (status == QLatin1String("approved"))
        return theme::Tone::Success;
    if (status == QLatin1String("open"))
        return theme::Tone::Accent;
    return theme::Tone::Warning;
}

// Used both when the pill is built and when it is refreshed, so the wording stays the same: 12 of
// 40 gives "12/40 marks entered".
QString countsText(const assessment::MarksSheet& sheet) {
    return QString::number(sheet.enteredMarkCount()) + QLatin1Char('/') +
           QString::number(sheet.requiredMarkCount()) + QStringLiteral(" marks entered");
}

QWidget* tile(const QString& kind, const QJsonObject& component) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(kind, theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(assessment::mark_rules::componentTitle(component) +
                                      QStringLiteral(" · max ") +
                                      assessment::mark_rules::decimalText(
                                          assessment::mark_rules::componentMaximum(component)),
                                  theme::TextRole::BodySmall, theme::Tone::Secondary));
    auto* shown = new QWidget;
    theme::setSurface(shown, theme::Surface::Card);
    auto* layout = new QHBoxLayout(shown);
    layout->setContentsMargins(14, 10, 14, 10);
    // The stretch gives the texts the spare width and keeps the percentage at the right edge.
    layout->addLayout(texts, 1);
    // Rounded to a whole percent for display only, halves away from zero: 12.5 shows as 13%.
    layout->addWidget(theme::label(
        QString::number(std::lround(assessment::mark_rules::componentWeight(component))) +
            QLatin1Char('%'),
        theme::TextRole::Subtitle, theme::Tone::Accent, false));
    return shown;
}

} // namespace

MarksPeriodSummary::MarksPeriodSummary(const assessment::MarksSheet& sheet,
                                       const QJsonObject& scope, QWidget* parent)
    : QWidget(parent)
    , m_sheet(sheet) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(pills(scope));
    layout->addWidget(breakdown());
}

QWidget* MarksPeriodSummary::pills(const QJsonObject& scope) {
    auto* row = new QWidget;
    // The pills wrap onto further lines where the card is narrow.
    auto* layout = new FlowLayout(row, 8);
    // A scope without "classes" or "level" yields an undefined value here rather than an error;
    // the pill is left out when the label comes back empty.
    const QString phase = assessment::mark_rules::phaseLabel(
        scope.value(QStringLiteral("classes")).toObject().value(QStringLiteral("level")));
    if (!phase.isEmpty())
        layout->addWidget(pill(phase, theme::Tone::Normal));
    layout->addWidget(pill(QStringLiteral("IAS 30% + ETES 70%"), theme::Tone::Normal));
    layout->addWidget(pill(m_sheet.status().toUpper(), statusTone(m_sheet.status())));
    // Kept so that refreshCounts() can change the text later; it is set during construction, which
    // is why that method needs no null check.
    m_counts = pill(countsText(m_sheet), theme::Tone::Normal);
    layout->addWidget(m_counts);
    return row;
}

QWidget* MarksPeriodSummary::breakdown() {
    std::optional<QJsonObject> internal;
    std::optional<QJsonObject> exam;
    // Sums the weights of all components, also those that get no tile. With two class components
    // of 15 and an exam of 70, the class tile shows 15% while the scheme weight reads 100%.
    double schemeWeight = 0;
    for (const QJsonValue& value : m_sheet.components()) {
        const QJsonObject component = value.toObject();
        schemeWeight += assessment::mark_rules::componentWeight(component);
        // The first match wins, so later components of the same sort add to the weight only.
        if (!internal && assessment::mark_rules::isClassComponent(component))
            internal = component;
        if (!exam && assessment::mark_rules::isExamComponent(component))
            exam = component;
    }
    // This return leaves m_tiles null, the case resizeEvent() has to check for.
    if (!internal && !exam)
        return theme::label(QStringLiteral("This scheme has no component clearly identified as IAS "
                                           "or ETES. Review the assessment scheme before entering "
                                           "marks."),
                            theme::TextRole::Body, theme::Tone::Error);
    auto* shown = new QWidget;
    auto* layout = new QVBoxLayout(shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Starts as a column; the resize event Qt delivers before the widget is first shown sets the
    // direction for the real width.
    m_tiles = new QBoxLayout(QBoxLayout::TopToBottom);
    m_tiles->setSpacing(10);
    if (internal)
        m_tiles->addWidget(tile(QStringLiteral("IAS"), *internal), 1);
    if (exam)
        m_tiles->addWidget(tile(QStringLiteral("ETES"), *exam), 1);
    layout->addLayout(m_tiles);
    layout->addWidget(theme::label(
        QStringLiteral("The raw mark is entered against the component maximum. Velmora converts it "
                       "to its weighted contribution automatically. Scheme weight: ") +
            QString::number(std::lround(schemeWeight)) + QStringLiteral("%."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    return shown;
}

// Nothing here listens to the sheet, so the owner must call this after marks were entered or
// cleared.
void MarksPeriodSummary::refreshCounts() {
    m_counts->setText(countsText(m_sheet));
}

void MarksPeriodSummary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_tiles)
        m_tiles->setDirection(event->size().width() >= sideBySideWidth ? QBoxLayout::LeftToRight
                                                                       : QBoxLayout::TopToBottom);
}

} // namespace velmora::app
