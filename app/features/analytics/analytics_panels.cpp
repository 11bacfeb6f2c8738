/*
 * Turns parts of the analytics snapshot into widgets for the page. Values are read from the JSON
 * with a fallback for missing ones, built into cards, bars, tiles or table rows, and wrapped by
 * panel(). The subject and grade cards first look for the largest value over all their rows, so
 * that the bars of a card share one scale, and barRow() turns each value into a share of it. Lists
 * with nothing to show give a sentence instead. The learners' table goes into a box that the
 * caller keeps and hands in again for each new card.
 */
#include "app/features/analytics/analytics_panels.h"

#include "app/core/common/row_values.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velmora::app::analytics_panels {

namespace {

using theme::TextRole;
using theme::Tone;

constexpr int metricWidth = 196;
constexpr int trendTileWidth = 168;
constexpr int barLabelWidth = 124;
// The progress bar takes whole numbers only; 1000 steps let it show differences of a tenth of a
// percent.
constexpr int barSteps = 1000;

// Only strings and numbers count as present. Null, booleans, arrays, objects and missing fields
// give the fallback, while 0 and an empty string do not.
QString textOr(const QJsonValue& value, const QString& fallback) {
    return value.isString() || value.isDouble() ? textOf(value) : fallback;
}

QWidget* metric(const QString& label, const QString& value, const QString& icon,
                const QString& caption = {}) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* symbol = theme::iconLabel(icon, theme::toneColour(Tone::Accent), 22, 40);
    theme::setSurface(symbol, theme::Surface::Avatar);
    layout->addWidget(symbol);
    layout->addWidget(theme::label(label, TextRole::BodySmall, Tone::Secondary, false));
    layout->addWidget(theme::label(value, TextRole::Headline, Tone::Normal, false));
    if (!caption.isEmpty())
        layout->addWidget(theme::label(caption, TextRole::Caption, Tone::Secondary, false));
    // Takes up spare height, so that a card without a caption keeps its lines at the top when it
    // is made as tall as its neighbours.
    layout->addStretch(1);
    QWidget* card = panel(content);
    card->setFixedWidth(metricWidth);
    return card;
}

// The heading of a card and the line under it.
QWidget* cardHeading(const QString& title, const QString& line) {
    return parts::heading(title, line, TextRole::Heading);
}

// The maximum must be above 0, because the value is divided by it; both callers replace a 0 before
// they get here.
QWidget* barRow(const QString& label, double value, double maximum, const QString& valueText) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* name = theme::label(label, TextRole::Body, Tone::Normal, false);
    name->setFixedWidth(barLabelWidth);
    // The text is cut to the fixed width, measured in the label's own font, so all bars start at
    // the same place. The full name stays available in the tooltip and as the bar's accessible
    // name.
    name->setText(name->fontMetrics().elidedText(label, Qt::ElideRight, barLabelWidth));
    name->setToolTip(label);
    layout->addWidget(name);
    auto* bar = new QProgressBar;
    bar->setRange(0, barSteps);
    // Clamped to the range from 0 to 1, so a negative value gives an empty bar and one above the
    // maximum a full bar. For example 45 of 60 is 0.75, which sets step 750.
    bar->setValue(int(std::lround(std::clamp(value / maximum, 0.0, 1.0) * barSteps)));
    bar->setTextVisible(false);
    bar->setAccessibleName(label);
    layout->addWidget(bar, 1);
    QLabel* shown = theme::label(valueText, TextRole::BodyStrong, Tone::Normal, false);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Short and longer figures such as "9.5" and "87.5" get the same room, so the bars also end in
    // line. A text wider than this still gets the space it needs.
    shown->setMinimumWidth(48);
    layout->addWidget(shown);
    return row;
}

QWidget* column(QWidget* heading, QWidget* body) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addWidget(body);
    return content;
}

QWidget* rows(const QList<QWidget*>& lines) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* line : lines)
        layout->addWidget(line);
    // Spare height collects below the last line instead of spreading the lines apart.
    layout->addStretch(1);
    return body;
}

// The table of the learners, in box.
QWidget* learnersTable(const QJsonArray& learners, KeptScrollArea* box) {
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    const QStringList headings{QStringLiteral("Learner"), QStringLiteral("Average"),
                               QStringLiteral("Subjects")};
    for (int column = 0; column < headings.size(); ++column) {
        QLabel* heading = theme::label(headings[column], TextRole::BodyStrong, Tone::Normal, false);
        if (column > 0)
            heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(heading, 0, column);
    }
    // The divider fills grid row 1 across all the columns, which is why the learners start at row
    // 2.
    grid->addWidget(parts::divider(), 1, 0, 1, int(headings.size()));
    int line = 2;
    for (const QJsonValue& value : learners) {
        const QJsonObject row = value.toObject();
        const QStringList cells{
            textOr(row.value(QStringLiteral("name")), QStringLiteral("Learner")),
            oneDecimal(row.value(QStringLiteral("average"))),
            countText(row.value(QStringLiteral("subjects")))};
        for (int column = 0; column < cells.size(); ++column) {
            QLabel* cell = theme::label(cells[column], TextRole::Body, Tone::Normal, false);
            if (column > 0)
                cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(cell, line, column);
        }
        ++line;
    }
    // The name column takes all spare width and the two number columns keep their natural size.
    // Its minimum of 200 stops names from being squeezed in a narrow window; the box scrolls
    // sideways instead.
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(0, 200);

    box->setContent(table);
    // The box scrolls only sideways, so it has to be tall enough for every row. The scroll bar's
    // height is added so that the bar does not cover the last learner: a table of 300 with a bar
    // of 14 gives 314. This is worked out for each new table, since the number of learners
    // changes.
    box->setFixedHeight(table->sizeHint().height() +
                        box->horizontalScrollBar()->sizeHint().height());
    return box;
}

} // namespace

// Only a JSON number counts here. A number sent as text, such as "67.5" in quotes, gives "0.0",
// whereas countText() would show it.
QString oneDecimal(const QJsonValue& value) {
    return QString::number(value.isDouble() ? value.toDouble() : 0.0, 'f', 1);
}

QString countText(const QJsonValue& value) {
    return textOr(value, QStringLiteral("0"));
}

QWidget* panel(QWidget* content) {
    return new GlassCard(content,
                         GlassCardOptions{QMargins(18, 18, 18, 18), std::nullopt, false, {}});
}

QWidget* messagePanel(const QString& text, bool error) {
    return panel(theme::label(text, TextRole::Body, error ? Tone::Error : Tone::Secondary));
}

QWidget* metrics(const QJsonObject& snapshot) {
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 0);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(metric(QStringLiteral("Learners"),
                           countText(snapshot.value(QStringLiteral("students"))),
                           QStringLiteral("groups")));
    flow->addWidget(metric(QStringLiteral("Teachers"),
                           countText(snapshot.value(QStringLiteral("teachers"))),
                           QStringLiteral("school")));
    flow->addWidget(metric(QStringLiteral("Classes"),
                           countText(snapshot.value(QStringLiteral("classes"))),
                           QStringLiteral("class")));
    flow->addWidget(metric(QStringLiteral("Approved results"),
                           countText(snapshot.value(QStringLiteral("approved_results"))),
                           QStringLiteral("verified")));
    flow->addWidget(metric(QStringLiteral("Average score"),
                           oneDecimal(snapshot.value(QStringLiteral("average"))),
                           QStringLiteral("insights")));
    // The rate is taken as a percentage already and is not multiplied: 93.4 shows as "93.4%",
    // while a fraction of 0.934 would show as "0.9%". A missing rate reads "0.0%", and the
    // recorded days below tell how much it rests on.
    flow->addWidget(
        metric(QStringLiteral("Attendance"),
               oneDecimal(snapshot.value(QStringLiteral("attendance_rate"))) + QStringLiteral("%"),
               QStringLiteral("event_available"),
               countText(snapshot.value(QStringLiteral("recorded_days"))) +
                   QStringLiteral(" recorded days")));
    return row;
}

QWidget* subjectCard(const QJsonArray& subjects) {
    if (subjects.isEmpty())
        return messagePanel(QStringLiteral("No approved subject results yet."));
    // All subjects are searched, also those past the tenth that get no bar. If the eleventh has
    // the highest average, 90, a shown average of 45 fills half its bar and none of the ten need
    // be full.
    double maximum = 0;
    for (const QJsonValue& row : subjects)
        maximum = std::max(maximum, row.toObject().value(QStringLiteral("average")).toDouble());
    // When every average is 0 or missing, this avoids dividing 0 by 0; the bars are then simply
    // empty.
    if (maximum == 0)
        maximum = 100;
    QList<QWidget*> bars;
    // At most ten bars, in the order the rows come in; nothing is sorted here.
    for (qsizetype i = 0; i < std::min<qsizetype>(10, subjects.size()); ++i) {
        const QJsonObject row = subjects.at(i).toObject();
        const QJsonValue average = row.value(QStringLiteral("average"));
        bars.append(barRow(textOr(row.value(QStringLiteral("subject")), QStringLiteral("Subject")),
                           average.toDouble(), maximum, oneDecimal(average)));
    }
    return panel(column(cardHeading(QStringLiteral("Subject performance"),
                                    QStringLiteral("Average approved score by subject.")),
                        rows(bars)));
}

QWidget* gradeCard(const QJsonArray& grades) {
    if (grades.isEmpty())
        return messagePanel(QStringLiteral("No approved grade distribution yet."));
    double maximum = 0;
    for (const QJsonValue& row : grades)
        maximum = std::max(maximum, row.toObject().value(QStringLiteral("count")).toDouble());
    // Every count is 0 here, so any positive number would do as the divisor.
    if (maximum == 0)
        maximum = 1;
    QList<QWidget*> bars;
    // Unlike the subjects, every grade row gets a bar. Counts of 4, 8 and 2 give steps 500, 1000
    // and 250.
    for (const QJsonValue& value : grades) {
        const QJsonObject row = value.toObject();
        const QJsonValue count = row.value(QStringLiteral("count"));
        bars.append(
            barRow(QStringLiteral("Grade ") + textOr(row.value(QStringLiteral("grade")), {}),
                   count.toDouble(), maximum, countText(count)));
    }
    return panel(column(cardHeading(QStringLiteral("Grade distribution"),
                                    QString::fromUtf8("Approved result entries by Grade 1–9.")),
                        rows(bars)));
}

QWidget* trendCard(const QJsonArray& terms) {
    // Terms without results may be listed with an average of 0, so a list that is not empty does
    // not yet mean there is a trend. One average above 0 is enough to draw a tile for each term:
    // 0, 62.5 and 0 give three tiles, two of them showing "0.0".
    const bool anyAverage = std::any_of(terms.begin(), terms.end(), [](const QJsonValue& row) {
        return row.toObject().value(QStringLiteral("average")).toDouble() > 0;
    });
    QWidget* body = nullptr;
    if (!anyAverage) {
        body = theme::label(QStringLiteral("No approved trend data yet."), TextRole::Body,
                            Tone::Secondary);
    } else {
        body = new QWidget;
        auto* flow = new FlowLayout(body, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QJsonValue& value : terms) {
            const QJsonObject row = value.toObject();
            auto* tile = new QWidget;
            theme::setSurface(tile, theme::Surface::Tile);
            tile->setFixedWidth(trendTileWidth);
            auto* layout = new QVBoxLayout(tile);
            layout->setContentsMargins(14, 12, 14, 12);
            layout->setSpacing(4);
            // The tile's width is fixed at 168 and its side margins take 28, which leaves 140 for
            // the term's name; a longer one is shortened.
            auto* term = new ElidedLabel(textOr(row.value(QStringLiteral("term")), {}));
            theme::setTextRole(term, TextRole::BodyStrong);
            layout->addWidget(term);
            layout->addWidget(theme::label(oneDecimal(row.value(QStringLiteral("average"))),
                                           TextRole::Headline, Tone::Normal, false));
            flow->addWidget(tile);
        }
    }
    return panel(column(cardHeading(QStringLiteral("Academic-year trend"),
                                    QStringLiteral("Average approved score by term.")),
                        body));
}

// Made without a parent, so it belongs to the caller until it is placed in a layout.
KeptScrollArea* learnersBox() {
    return new KeptScrollArea(KeptScrollArea::Scrolls::Sideways);
}

// The heading and the tag stay even when there are no learners. The box is used only when there is
// a table to put in it; with an empty list it is not touched and stays out of the card, so the
// caller must keep it alive itself.
QWidget* learnersCard(const QJsonArray& learners, int completeLearners, KeptScrollArea* box) {
    auto* top = new QWidget;
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(12);
    topLayout->addWidget(
        cardHeading(QStringLiteral("Learner performance"),
                    QStringLiteral("Highest approved averages in the selected view.")),
        1);
    // The number comes from the caller and is not counted from the rows, so it can differ from the
    // number of learners listed.
    topLayout->addWidget(
        parts::tag(QString::number(completeLearners) + QStringLiteral(" complete")), 0,
        Qt::AlignTop);
    QWidget* body =
        learners.isEmpty()
            ? static_cast<QWidget*>(theme::label(QStringLiteral("No approved learner results yet."),
                                                 TextRole::Body, Tone::Secondary))
            : learnersTable(learners, box);
    return panel(column(top, body));
}

} // namespace velmora::app::analytics_panels
