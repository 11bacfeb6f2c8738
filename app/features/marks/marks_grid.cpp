#include "app/features/marks/marks_grid.h"

#include "app/core/assessment/mark_rules.h"
#include "app/core/assessment/marks_sheet.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/kept_scroll_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora::app {

using assessment::mark_rules::textOf;

namespace {

constexpr int cellWidth = 88;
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
    , m_unsaved(theme::label(QString(), theme::TextRole::BodyStrong, theme::Tone::Accent, false)) {
    // The unsaved count at the end of the heading's line, or under it where the line is too
    // narrow for both.
    auto* heading = new AdaptiveRow(
        {theme::label(QStringLiteral("Learner marks"), theme::TextRole::Heading, {}, false),
         m_unsaved},
        0);

    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 4);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(8);
    const QJsonArray& components = sheet.components();
    const auto header = [](const QString& text) {
        return theme::label(text, theme::TextRole::BodySmall, theme::Tone::Secondary, false);
    };
    grid->addWidget(header(QStringLiteral("Learner")), 0, 0, Qt::AlignBottom);
    for (qsizetype c = 0; c < components.size(); ++c) {
        const QJsonObject component = components.at(c).toObject();
        QLabel* title = header(
            assessment::mark_rules::componentTitle(component) + QStringLiteral("\n/") +
            assessment::mark_rules::plainNumber(component.value(QStringLiteral("max_score"))));
        // A long title wraps within its column, which is as wide as its mark cells, so the grade
        // column still fits beside them on a medium window.
        title->setWordWrap(true);
        title->setMaximumWidth(headerWidth);
        grid->addWidget(title, 0, int(c) + 1, Qt::AlignBottom);
    }
    const int totalColumn = int(components.size()) + 1;
    grid->addWidget(header(QStringLiteral("Total /100")), 0, totalColumn, Qt::AlignBottom);
    grid->addWidget(header(QStringLiteral("Grade")), 0, totalColumn + 1, Qt::AlignBottom);

    int row = 1;
    for (const QJsonValue& learner : sheet.learners()) {
        const QString learnerId = learnerIdOf(learner);
        const QString fullName = studentText(learner, QStringLiteral("full_name"));
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(theme::label(fullName, theme::TextRole::BodyStrong, {}, false));
        names->addWidget(theme::label(studentText(learner, QStringLiteral("student_code")),
                                      theme::TextRole::Caption, theme::Tone::Secondary, false));
        grid->addLayout(names, row, 0);
        for (qsizetype c = 0; c < components.size(); ++c) {
            const QJsonObject component = components.at(c).toObject();
            const QString key = assessment::MarksSheet::cellKey(learnerId, idOf(component));
            grid->addWidget(markCell(key, assessment::mark_rules::cellSuffix(component),
                                     fullName + QStringLiteral(" — ") +
                                         assessment::mark_rules::componentTitle(component)),
                            row, int(c) + 1);
        }
        auto* total = theme::label(QString(), theme::TextRole::BodyStrong, {}, false);
        auto* grade = theme::label(QString(), theme::TextRole::Body, {}, false);
        m_totals.insert(learnerId, total);
        m_grades.insert(learnerId, grade);
        grid->addWidget(total, row, totalColumn);
        grid->addWidget(grade, row, totalColumn + 1);
        ++row;
    }
    grid->setColumnStretch(0, 1);

    sideways->setContent(table);
    sideways->setFixedHeight(table->sizeHint().height() +
                             sideways->horizontalScrollBar()->sizeHint().height());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addWidget(sideways);
    layout->addWidget(theme::label(QStringLiteral("Empty cells are treated as missing marks. A "
                                                  "period cannot be submitted until every "
                                                  "required component is entered."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    refreshTexts();
    refreshFigures();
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
