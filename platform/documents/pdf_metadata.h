#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QPdfWriter;

namespace velmora::documents {

// Who a titled document names as its author and maker.
inline constexpr char documentAuthor[] = "Velmora";

// The PDF that draw paints on a writer (draw sets the writer's resolution and page layout first,
// as it needs), describing itself by its title: a titled one names Velmora as its creator and
// author, both in its document information and in its XMP metadata (dc:creator, with the title
// and the creating tool); an untitled one carries neither. The writer has no field for an author,
// so the author is added to the document information once the writer has finished.
QByteArray describedPdf(const QString& title, const std::function<void(QPdfWriter&)>& draw);

// The XMP packet of a titled document.
QByteArray xmpMetadata(const QString& title);

} // namespace velmora::documents
