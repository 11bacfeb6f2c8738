#pragma once

#include <QByteArray>
#include <QString>

class QPdfWriter;

namespace velmora::documents {

// Who a titled document names as its author and maker.
inline constexpr char documentAuthor[] = "Velmora";

// What a PDF says about itself, set on its writer before the first page is drawn: its title and,
// with a title, Velmora as its creator and author. The writer has no field for an author in the
// document information, so the author goes into the document's XMP metadata (dc:creator), with
// the title and the creating tool. An untitled document carries neither.
void describePdf(QPdfWriter& writer, const QString& title);

// The XMP packet of a titled document.
QByteArray xmpMetadata(const QString& title);

} // namespace velmora::documents
