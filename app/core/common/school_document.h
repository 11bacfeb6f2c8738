#pragma once

#include "app/core/common/money.h"
#include "platform/documents/pdf_document.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velmora::app {

// What the printed school documents (fee receipts and statements, payslips) share: how they read
// the values of their rows and the school header they open with.
namespace school_document {

// Lengths are given in points, the PDF's own unit.
constexpr qreal pt(qreal points) {
    return points * 25.4 / 72.0;
}

// The accent of the documents, a dark navy, and their two greys: secondary text and table grid.
inline const QColor navy = QColor(10, 45, 99);
inline const QColor grey = QColor(96, 104, 116);
inline const QColor gridGrey = QColor(176, 182, 190);

// A text style of the documents.
inline documents::TextStyle style(qreal points, bool bold, const QColor& colour = Qt::black,
                                  Qt::Alignment alignment = Qt::AlignLeft) {
    documents::TextStyle result{points, bold, colour};
    result.alignment = alignment;
    return result;
}

// The value as text, trimmed; "-" when it is missing or blank.
QString text(const QJsonValue& value);
// An amount as "#,##0.00", "0.00" when missing. Throws std::invalid_argument for a value that is
// neither a number nor missing: a document is never printed with an amount it cannot read.
QString amount(const QJsonValue& value);
// The amount behind amount().
Money money(const QJsonValue& value);
// A date or an instant as "dd MMM yyyy" (English months), an instant in local time; "-" when
// missing, blank or "-"; a text that is no date unchanged.
QString date(const QJsonValue& value);

// The school header: the logo fitted into a logoPoints square, centred in a slot slotPoints wide
// at the left (left empty without a logo), and centred between it and an equal empty slot at the
// right "GHANA EDUCATION SERVICE", the school's name in upper case (missingName when it has
// none), then its address and e-mail when present.
documents::PdfDocument::LetterheadBlock letterhead(const QJsonObject& school, const QImage& logo,
                                                   qreal slotPoints, qreal namePoints,
                                                   const QString& missingName);

} // namespace school_document

} // namespace velmora::app
