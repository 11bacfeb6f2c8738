/*
 * Builds the stateless pieces of the attendance page: the chips for the day's statistics, the line
 * for an empty list and the term summary table. No function takes a parent, so the caller places
 * each returned widget in a layout, which then gives it an owner. A chip is built around a value
 * label made beforehand, so the caller can keep that pointer and change the number later without
 * rebuilding the chip.
 */
#include "app/features/attendance/attendance_parts.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora::app::attendance_parts {

QLabel* statValue() {
    return theme::label(QString(), theme::TextRole::BodyStrong, theme::Tone::Normal, false);
}

QWidget* statChip(const QString& label, QLabel* value, const QString& iconName) {
    auto* chip = new QWidget;
    theme::setSurface(chip, theme::Surface::Tile);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(theme::iconLabel(iconName, theme::toneColour(theme::Tone::Accent), 18));
    row->addWidget(theme::label(label + QStringLiteral(": "), theme::TextRole::Body,
                                theme::Tone::Normal, false));
    row->addWidget(value);
    return chip;
}

QLabel* emptyLine(const QString& text) {
    QLabel* line = theme::label(text, theme::TextRole::Body, theme::Tone::Secondary);
    line->setContentsMargins(0, 12, 0, 12);
    return line;
}

QWidget* summaryTable(const QList<attendance::LearnerTerm>& summary) {
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(10);
    const QStringList headings{QStringLiteral("Learner"), QStringLiteral("Attended"),
                               QStringLiteral("Absent"), QStringLiteral("Recorded days"),
                               QStringLiteral("Rate")};
    for (int column = 0; column < headings.size(); ++column)
        grid->addWidget(theme::label(headings.at(column), theme::TextRole::CaptionStrong,
                                     theme::Tone::Secondary, false),
                        0, column);
    // Row 0 holds the headings, so learners start at row 1: two learners fill rows 1 and 2, and an
    // empty summary leaves the headings alone.
    int line = 1;
    for (const attendance::LearnerTerm& learner : summary) {
        // The cells must keep the order and number of the headings, because the two lists are
        // matched only by column index.
        const QStringList cells{
            learner.name.isEmpty() ? QStringLiteral("Learner") : learner.name,
            QString::number(learner.attendedDays), QString::number(learner.absentDays),
            QString::number(learner.recordedDays), attendance::rateText(learner.rate)};
        for (int column = 0; column < cells.size(); ++column)
            grid->addWidget(
                theme::label(cells.at(column), theme::TextRole::Body, theme::Tone::Normal, false),
                line, column);
        ++line;
    }
    grid->setColumnMinimumWidth(0, 200);
    // The last of the five columns, index 4, takes the spare width, so the others stay close
    // together.
    grid->setColumnStretch(headings.size() - 1, 1);
    return table;
}

} // namespace velmora::app::attendance_parts
