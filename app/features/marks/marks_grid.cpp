#include "app/features/marks/marks_grid.h"

#include "app/core/assessment/mark_rules.h"
#include "app/core/assessment/marks_sheet.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/bring_into_view.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/focus_reveal.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/responsive.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

using assessment::mark_rules::textOf;

namespace {

constexpr int cellWidth = 88;
// The narrowest the learners' column becomes: a first name and a code.
constexpr int minNamesWidth = 110;
// A mark cell with its suffix ("/30").
constexpr int headerWidth = cellWidth + 36;

QString idOf(const QJsonValue& row) {
    return textOf(row.toObject(), QStringLiteral("id"));
}

QString learnerIdOf(const QJsonValue& row) {
    return textOf(row.toObject(), QStringLiteral("student_id"));
}

QString studentText(const QJsonValue& learner, const QString& key) {
    return textOf(learner.toObject().value(QStringLiteral("students")).toObject(), key);
}

} // namespace

KeptScrollArea* MarksGrid::rowsBox() {
    return new KeptScrollArea(KeptScrollArea::Scrolls::Sideways);
}

MarksGrid::MarksGrid(const assessment::MarksSheet& sheet, KeptScrollArea* sideways, QWidget* parent)
    : QWidget(parent)
    , m_sheet(sheet)
    , m_sideways(sideways)
    , m_learners(new QWidget)
    , m_learnerGrid(new QGridLayout(m_learners))
    , m_markGrid(nullptr)
    , m_unsaved(theme::label(QString(), theme::TextRole::BodyStrong, theme::Tone::Accent, false)) {
    // The unsaved count at the end of the heading's line, or under it where the line is too
    // narrow for both.
    auto* heading = new AdaptiveRow(
        {theme::label(QStringLiteral("Learner marks"), theme::TextRole::Heading, {}, false),
         m_unsaved},
        0);

    // The learners' column stands still beside the marks, which scroll sideways: whichever column
    // of marks is in view, the name of its row is read beside it.
    auto* table = new QWidget;
    m_markGrid = new QGridLayout(table);
    for (QGridLayout* grid : {m_learnerGrid, m_markGrid}) {
        grid->setContentsMargins(0, 0, 0, 4);
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(8);
    }
    const QJsonArray& components = sheet.components();
    const auto header = [](const QString& text) {
        return theme::label(text, theme::TextRole::BodySmall, theme::Tone::Secondary, false);
    };
    m_learnerGrid->addWidget(header(QStringLiteral("Learner")), 0, 0,
                             Qt::AlignBottom | Qt::AlignLeft);
    for (qsizetype c = 0; c < components.size(); ++c) {
        const QJsonObject component = components.at(c).toObject();
        QLabel* title = header(
            assessment::mark_rules::componentTitle(component) + QStringLiteral("\n/") +
            assessment::mark_rules::plainNumber(component.value(QStringLiteral("max_score"))));
        // A long title wraps within its column, which is as wide as its mark cells, so the grade
        // column still fits beside them on a medium window.
        title->setWordWrap(true);
        title->setMaximumWidth(headerWidth);
        m_markGrid->addWidget(title, 0, int(c), Qt::AlignBottom);
    }
    const int totalColumn = int(components.size());
    m_markGrid->addWidget(header(QStringLiteral("Total /100")), 0, totalColumn, Qt::AlignBottom);
    m_markGrid->addWidget(header(QStringLiteral("Grade")), 0, totalColumn + 1, Qt::AlignBottom);

    int row = 1;
    for (const QJsonValue& learner : sheet.learners()) {
        const QString learnerId = learnerIdOf(learner);
        const QString fullName = studentText(learner, QStringLiteral("full_name"));
        // The whole name, on two lines where the column is narrow.
        auto* name = new ElidedLabel(fullName);
        theme::setTextRole(name, theme::TextRole::BodyStrong);
        auto* names = new QWidget;
        auto* lines = new QVBoxLayout(names);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        lines->addWidget(name);
        lines->addWidget(theme::label(studentText(learner, QStringLiteral("student_code")),
                                      theme::TextRole::Caption, theme::Tone::Secondary, false));
        m_learnerGrid->addWidget(names, row, 0, Qt::AlignVCenter);
        for (qsizetype c = 0; c < components.size(); ++c) {
            const QJsonObject component = components.at(c).toObject();
            const QString key = assessment::MarksSheet::cellKey(learnerId, idOf(component));
            m_markGrid->addWidget(markCell(key, assessment::mark_rules::cellSuffix(component),
                                           fullName + QStringLiteral(" — ") +
                                               assessment::mark_rules::componentTitle(component)),
                                  row, int(c), Qt::AlignVCenter);
        }
        auto* total = theme::label(QString(), theme::TextRole::BodyStrong, {}, false);
        auto* grade = theme::label(QString(), theme::TextRole::Body, {}, false);
        m_totals.insert(learnerId, total);
        m_grades.insert(learnerId, grade);
        m_markGrid->addWidget(total, row, totalColumn, Qt::AlignVCenter);
        m_markGrid->addWidget(grade, row, totalColumn + 1, Qt::AlignVCenter);
        ++row;
    }
    // What the columns leave of a wide window stays at the end of the rows.
    m_markGrid->setColumnStretch(totalColumn + 2, 1);
    m_learnerGrid->setRowStretch(row, 1);

    sideways->setContent(table);
    // The cell that Tab, Return or a refused save gives the focus comes into view; one clicked
    // into does once the click is over, so that what is typed shows.
    revealOnFocus(table, AfterAClick::Reveal, [this](QWidget* focused) {
        auto* field = qobject_cast<QLineEdit*>(focused);
        if (field && m_order.contains(field))
            reveal(field);
    });

    auto* rows = new QHBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(18);
    rows->addWidget(m_learners, 0, Qt::AlignTop);
    rows->addWidget(sideways, 1, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addLayout(rows);
    layout->addWidget(theme::label(QStringLiteral("Empty cells are treated as missing marks. A "
                                                  "period cannot be submitted until every "
                                                  "required component is entered."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    refreshTexts();
    refreshFigures();
    fitLearnerColumn();
}

void MarksGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLearnerColumn();
}

void MarksGrid::fitLearnerColumn() {
    int natural = 0;
    int whole = minNamesWidth;
    for (QLabel* label : m_learners->findChildren<QLabel*>()) {
        natural = std::max(natural, label->fontMetrics().horizontalAdvance(label->text()) + 2);
        if (const auto* name = qobject_cast<const ClampedLabel*>(label))
            whole = std::max(whole, name->wholeWidth());
    }
    // Beside the marks the names take at most half the grid, on two lines where they need them:
    // on a phone's width a column of marks at a time scrolls beside them. A name too long for two
    // lines of half the grid takes the width it needs, every word whole.
    const int most = std::max({minNamesWidth, width() / 2, whole});
    const int fitted = std::min(natural, most);
    if (fitted != m_namesWidth) {
        m_namesWidth = fitted;
        m_learners->setFixedWidth(fitted);
    }
    alignRows();
}

void MarksGrid::alignRows() {
    if (m_aligning)
        return;
    m_aligning = true;
    for (int row = 0; row < m_learnerGrid->rowCount(); ++row) {
        int height = 0;
        if (QLayoutItem* item = m_learnerGrid->itemAtPosition(row, 0)) {
            QWidget* names = item->widget();
            height = names && names->hasHeightForWidth() ? names->heightForWidth(m_namesWidth)
                                                         : item->sizeHint().height();
        }
        for (int column = 0; column < m_markGrid->columnCount(); ++column) {
            if (QLayoutItem* item = m_markGrid->itemAtPosition(row, column))
                height = std::max(height, item->sizeHint().height());
        }
        m_learnerGrid->setRowMinimumHeight(row, height);
        m_markGrid->setRowMinimumHeight(row, height);
    }
    // As tall as the rows and the sideways bar under them: the page alone scrolls down.
    if (QWidget* table = m_sideways->widget())
        m_sideways->setFixedHeight(table->sizeHint().height() +
                                   m_sideways->horizontalScrollBar()->sizeHint().height());
    m_aligning = false;
}

QWidget* MarksGrid::markCell(const QString& key, const QString& suffix, const QString& name) {
    auto* field = new QLineEdit;
    theme::setFieldStyle(field, theme::FieldStyle::Compact);
    field->setPlaceholderText(QStringLiteral("0"));
    field->setAccessibleName(name);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setFixedWidth(cellWidth);
    connect(field, &QLineEdit::textEdited, this,
            [this, key](const QString& text) { emit edited(key, text); });
    connect(field, &QLineEdit::returnPressed, this, [this, field] { focusAfter(field); });
    m_fields.insert(key, field);
    m_order.append(field);

    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(field);
    if (!suffix.isEmpty())
        layout->addWidget(
            theme::label(suffix, theme::TextRole::BodySmall, theme::Tone::Secondary, false));
    layout->addStretch(1);
    return cell;
}

void MarksGrid::focusAfter(QLineEdit* field) {
    const qsizetype at = m_order.indexOf(field);
    if (at >= 0 && at + 1 < m_order.size())
        m_order.at(at + 1)->setFocus(Qt::TabFocusReason);
}

void MarksGrid::reveal(QLineEdit* field) {
    // Where the cell stands is known once the layouts its showing changed have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The cell with its suffix, in the box that scrolls sideways; then the box's row in the page.
    QWidget* cell = field->parentWidget();
    bringIntoView(m_sideways, cell, 8, 0);
    // Clear of the foot of the window, where the help button and the refusal's snack bar stand.
    for (QWidget* up = m_sideways->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            bringIntoView(scroll, field, 0, responsive::floatingButtonRoom);
    }
}

void MarksGrid::focusCell(const QString& key) {
    QLineEdit* field = m_fields.value(key);
    if (!field || !field->isEnabled())
        return;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    reveal(field);
}

std::optional<QString> MarksGrid::cellKeyOf(const QWidget* widget) const {
    for (auto field = m_fields.constBegin(); field != m_fields.constEnd(); ++field) {
        if (field.value() == widget)
            return field.key();
    }
    return std::nullopt;
}

void MarksGrid::giveFocusBack(const QString& key, int cursorPosition) {
    QLineEdit* field = m_fields.value(key);
    if (!field || !field->isEnabled())
        return;
    app::giveFocusBack(field);
    field->setCursorPosition(cursorPosition);
}

void MarksGrid::setEditable(bool editable) {
    for (QLineEdit* field : std::as_const(m_order))
        field->setEnabled(editable);
}

void MarksGrid::refreshTexts() {
    for (auto field = m_fields.constBegin(); field != m_fields.constEnd(); ++field) {
        const QString text = m_sheet.text(field.key());
        if (field.value()->text() != text) {
            field.value()->setText(text);
            field.value()->deselect();
        }
    }
}

void MarksGrid::refreshFigures() {
    const qsizetype unsaved = m_sheet.unsavedKeys().size();
    m_unsaved->setText(unsaved > 0 ? QString::number(unsaved) + QStringLiteral(" unsaved")
                                   : QString());
    m_unsaved->setVisible(unsaved > 0);
    for (auto total = m_totals.constBegin(); total != m_totals.constEnd(); ++total) {
        const std::optional<qint64> hundredths = m_sheet.previewTotalHundredths(total.key());
        total.value()->setText(hundredths ? assessment::mark_rules::totalText(*hundredths)
                                          : QStringLiteral("—"));
        m_grades.value(total.key())
            ->setText(hundredths ? assessment::mark_rules::gradeBand(*hundredths)
                                 : QStringLiteral("—"));
    }
}

} // namespace velmora::app
