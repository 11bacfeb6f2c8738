/*
 * Builds the input widgets shared by the examination forms: a single-line field, a text area that
 * follows its content's height, and a combo box of limited width. Each is returned without a
 * parent, so the caller has to place it in a layout or give it one.
 */
#include "app/features/exams/exam_form_fields.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace velmora::app::exam_form {

QLineEdit* lineField(const QString& text, const QString& hint) {
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(hint);
    return field;
}

QPlainTextEdit* textArea(const QString& text, int minLines, int maxLines) {
    auto* area = new QPlainTextEdit(text);
    // Tab moves on to the next field instead of entering a tab character.
    area->setTabChangesFocus(true);
    const int line = area->fontMetrics().lineSpacing();
    // The style's padding (13 pixels above and below) and the document's own margin.
    const int frame = 26 + 2 * int(area->document()->documentMargin()) + 4;
    // A plain text document measures its height in lines, wrapped lines included.
    auto fit = [area, minLines, maxLines, line, frame](const QSizeF& size) {
        // With limits of 3 and 7, one line of text still gets 3 and nine wrapped lines get 7,
        // after which the area scrolls.
        const int lines = std::clamp(int(std::ceil(size.height())), minLines, maxLines);
        area->setFixedHeight(lines * line + frame);
    };
    // Passing area as the context ends the connection with it, so fit never runs on a deleted
    // widget.
    QObject::connect(area->document()->documentLayout(),
                     &QAbstractTextDocumentLayout::documentSizeChanged, area, fit);
    // Sets the starting height without waiting for a size change to be signalled.
    fit(QSizeF(0, minLines));
    return area;
}

QComboBox* dropDown() {
    auto* box = new QComboBox;
    // The width follows the minimum of 12 characters set below, not the longest item.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

} // namespace velmora::app::exam_form
