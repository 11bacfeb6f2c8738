/*
 * Builds and fills drop-downs whose items show a name and carry an id as data. Callers add rows
 * first and select afterwards, since select searches the items already there.
 */
#include "app/features/timetable/timetable_fields.h"

#include "app/core/common/row_values.h"
#include "app/widgets/responsive_row.h"

#include <QComboBox>
#include <QJsonObject>

namespace velmora::app::timetable_fields {

QComboBox* choiceBox(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    // Sizes the box by the minimum length below, so one long name cannot widen the form.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

void addRows(QComboBox* box, const QJsonArray& rows, const QString& nameKey) {
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        box->addItem(textOf(row.value(nameKey)), textOf(row.value(QStringLiteral("id"))));
    }
}

// An unknown id leaves the current choice alone instead of clearing it.
void select(QComboBox* box, const QString& id) {
    const int index = box->findData(id);
    if (index >= 0)
        box->setCurrentIndex(index);
}

QWidget* pair(QWidget* first, QWidget* second) {
    auto* row = new ResponsiveRow(460, 12);
    row->addPart(first);
    row->addPart(second);
    return row;
}

} // namespace velmora::app::timetable_fields
