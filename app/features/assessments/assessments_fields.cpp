/*
 * Builds the small form parts of the assessment dialogs. Each drop-down item pairs a shown text
 * with a stored value, which chosenValue() reads back, and choiceBox() starts from dropDown().
 */
#include "app/features/assessments/assessments_fields.h"

#include <QComboBox>
#include <QFrame>
#include <QJsonObject>
#include <QScrollArea>

namespace velmora::app::assessments_fields {

QComboBox* dropDown() {
    auto* box = new QComboBox;
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

QComboBox* choiceBox(const QList<assessment::assessments_rules::Choice>& choices,
                     const QString& selected) {
    QComboBox* box = dropDown();
    for (const assessment::assessments_rules::Choice& choice : choices)
        box->addItem(choice.shown, choice.stored);
    // findData() gives -1 for an unknown value; the added item then gives the next line an index
    // to select.
    if (box->findData(selected) < 0)
        box->addItem(selected, selected);
    box->setCurrentIndex(box->findData(selected));
    return box;
}

void fillRows(QComboBox* box, const QJsonArray& rows, const QString& nameKey) {
    box->clear();
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue id = row.value(QStringLiteral("id"));
        // A numeric id is printed without exponent or decimals: 12345678 becomes "12345678", not
        // "1.23457e+07".
        box->addItem(row.value(nameKey).toString(),
                     id.isDouble() ? QString::number(id.toDouble(), 'f', 0) : id.toString());
    }
}

std::optional<QString> chosenValue(const QComboBox* box) {
    if (box->currentIndex() < 0)
        return std::nullopt;
    const QString value = box->currentData().toString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QWidget* scrolling(QWidget* content, int maxHeight) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The extra 8 pixels count towards the cap: with maxHeight 560, a hint of 300 gives 308 and
    // one of 700 gives 560.
    scroll->setMinimumHeight(qMin(maxHeight, content->sizeHint().height() + 8));
    return scroll;
}

} // namespace velmora::app::assessments_fields
