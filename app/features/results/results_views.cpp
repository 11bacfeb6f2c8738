/*
 * Builds the widgets that show a period's result rows, as a table or as cards, and its summary
 * figures as tiles. Table and cards read the same JSON rows: learner details come from the nested
 * students object, scores from the row itself, and valueText turns the scores into text. Widgets
 * are built anew from the arguments, and no data is kept here between calls. resultsBox makes the
 * scroll box that showResultsTable fills later, while tiles and cards are returned without a
 * parent, for the caller to place.
 */
#include "app/features/results/results_views.h"

#include "app/core/common/row_values.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/box_in_page.h"
#include "app/widgets/column_titles.h"
#include "app/widgets/kept_scroll_area.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora::app::results_views {

using results::results_figures::valueText;

namespace {

constexpr int tableHeight = 520;

// Gives an empty string when the name is absent or not a string. The table then shows a blank
// cell, while the cards put "Learner" in its place.
QString learnerName(const QJsonObject& row) {
    return rowOf(row, QStringLiteral("students")).value(QStringLiteral("full_name")).toString();
}

QString learnerCode(const QJsonObject& row) {
    return rowOf(row, QStringLiteral("students")).value(QStringLiteral("student_code")).toString();
}

// A light tile around what layout holds.
QWidget* lightTile(QBoxLayout* layout) {
    auto* tile = new QWidget;
    theme::setSurface(tile, theme::Surface::LightTile);
    tile->setAttribute(Qt::WA_StyledBackground);
    layout->setContentsMargins(14, 12, 14, 12);
    tile->setLayout(layout);
    return tile;
}

QWidget* tile(const QString& iconName, const QString& label, const QString& value) {
    auto* layout = new QHBoxLayout;
    layout->setSpacing(10);
    QWidget* tile = lightTile(layout);
    layout->addWidget(theme::iconLabel(iconName, theme::toneColour(theme::Tone::Accent), 22));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        theme::label(label, theme::TextRole::BodySmall, theme::Tone::Secondary, false));
    texts->addWidget(theme::label(value, theme::TextRole::Subtitle, theme::Tone::Normal, false));
    layout->addLayout(texts, 1);
    return tile;
}

} // namespace

// Fills the grid row by row: with 2 columns the fifth tile (i = 4) lands in row 2, column 0.
// columns must be at least 1, because it is used as a divisor.
QWidget* summaryTiles(const results::results_figures::Summary& summary, int columns) {
    const QList<QWidget*> tiles{
        tile(QStringLiteral("groups"), QStringLiteral("Learners"),
             QString::number(summary.learners)),
        tile(QStringLiteral("task_alt"), QStringLiteral("Complete"),
             QString::number(summary.complete)),
        tile(QStringLiteral("pending"), QStringLiteral("Incomplete"),
             QString::number(summary.incomplete)),
        tile(QStringLiteral("assignment"), QStringLiteral("Avg IAS"), summary.averageInternal),
        tile(QStringLiteral("quiz"), QStringLiteral("Avg ETES"), summary.averageExam)};
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (int i = 0; i < tiles.size(); ++i)
        layout->addWidget(tiles[i], i / columns, i % columns);
    // Equal stretch shares the spare width evenly, so a long value does not take all of it for its
    // own column.
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

void showResultsTable(KeptScrollArea* box, const QJsonArray& rows) {
    // Headings and columns are matched by position alone. Headings has one entry more, for the
    // learner's name, so a column added or moved in one list needs the same change in the other.
    static const QStringList headings{QStringLiteral("Student"),  QStringLiteral("IAS /30"),
                                      QStringLiteral("ETES /70"), QStringLiteral("Total"),
                                      QStringLiteral("Grade"),    QStringLiteral("Position"),
                                      QStringLiteral("Status")};
    static const QStringList columns{QStringLiteral("internal_score"), QStringLiteral("exam_score"),
                                     QStringLiteral("total_score"),    QStringLiteral("grade"),
                                     QStringLiteral("position"),       QStringLiteral("status")};

    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(4, 0, 4, 4);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    int line = 0;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        grid->addWidget(
            theme::label(learnerName(row), theme::TextRole::Body, theme::Tone::Normal, false), line,
            0);
        // Grid column 0 holds the name, so each value goes one further right: total_score is entry
        // 2 here and stands in grid column 3, under "Total".
        for (int column = 0; column < columns.size(); ++column)
            grid->addWidget(theme::label(valueText(row.value(columns[column])),
                                         theme::TextRole::Body, theme::Tone::Normal, false),
                            line, column + 1);
        ++line;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(0, 180);
    // After the loop, line is the index of the first unused row (12 after 12 learners). Giving
    // that row the stretch lets it take the spare height, so a few learners stay together at the
    // top.
    grid->setRowStretch(line, 1);
    box->setContent(table);
    // The titles stay in view over their columns while the rows scroll under them.
    QList<QWidget*> titles;
    // Builds the titles in grid column order, from the name in column 0 to the status in column 6.
    for (const QString& heading : headings)
        titles.append(
            theme::label(heading, theme::TextRole::BodyStrong, theme::Tone::Normal, false));
    showColumnTitles(box, table, grid, titles);
}

KeptScrollArea* resultsBox() {
    // A box of its own height that scrolls both ways, however many rows and columns: the page
    // brings it into view whole when Tab reaches into it.
    auto* box = new KeptScrollArea(KeptScrollArea::Scrolls::BothWays);
    standInPage(box, tableHeight);
    return box;
}

QWidget* resultCards(const QJsonArray& rows) {
    // The order here is the order of the lines on a card. "SBA /30" and "Exam /70" show the same
    // fields as "IAS /30" and "ETES /70" in the table.
    static const QList<QPair<QString, QString>> fields{
        {QStringLiteral("SBA /30"), QStringLiteral("internal_score")},
        {QStringLiteral("Exam /70"), QStringLiteral("exam_score")},
        {QStringLiteral("Total"), QStringLiteral("total_score")},
        {QStringLiteral("Grade"), QStringLiteral("grade")},
        {QStringLiteral("Position"), QStringLiteral("position")},
        {QStringLiteral("Status"), QStringLiteral("status")}};

    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        auto* lines = new QVBoxLayout;
        lines->setSpacing(4);
        QWidget* card = lightTile(lines);
        const QString name = learnerName(row);
        lines->addWidget(theme::label(name.isEmpty() ? QStringLiteral("Learner") : name,
                                      theme::TextRole::BodyStrong));
        const QString code = learnerCode(row);
        // A learner without a code gets no line for it, rather than an empty one.
        if (!code.isEmpty())
            lines->addWidget(
                theme::label(code, theme::TextRole::BodySmall, theme::Tone::Secondary));
        for (const auto& [label, column] : fields)
            lines->addWidget(
                theme::label(label + QStringLiteral(": ") + valueText(row.value(column)),
                             theme::TextRole::Body));
        layout->addWidget(card);
    }
    return list;
}

} // namespace velmora::app::results_views
