/*
 * Produces a PDF that names its title and author. describedPdf() sets up the writer, lets the
 * caller's function paint on it, and adds the author to the finished bytes through
 * withInformationEntry(). The XMP packet from xmpMetadata() repeats title and author, so both
 * descriptions must be built from the same values.
 */
#include "platform/documents/pdf_metadata.h"

#include "platform/documents/pdf_information.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QXmlStreamWriter>

namespace velmora::documents {

namespace {

const QString rdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString xmp = QStringLiteral("http://ns.adobe.com/xap/1.0/");

// A property holding one value in a container (rdf:Alt for a title, rdf:Seq for authors).
void writeListed(QXmlStreamWriter& xml, const QString& property, const QString& container,
                 const QString& value, bool inDefaultLanguage) {
    xml.writeStartElement(dc, property);
    xml.writeStartElement(rdf, container);
    xml.writeStartElement(rdf, QStringLiteral("li"));
    // An rdf:Alt title is a choice between languages, and x-default marks the entry to use when
    // none matches.
    if (inDefaultLanguage)
        xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("x-default"));
    // Escapes ampersands and angle brackets, so a title may contain them.
    xml.writeCharacters(value);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

} // namespace

QByteArray xmpMetadata(const QString& title) {
    const QString author = QString::fromLatin1(documentAuthor);
    QByteArray packet;
    QXmlStreamWriter xml(&packet);
    xml.writeProcessingInstruction(QStringLiteral("xpacket"),
                                   QStringLiteral("begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\""));
    // Declared before the first element starts, so the prefixes belong to the outermost element
    // and hold for everything inside it.
    xml.writeNamespace(rdf, QStringLiteral("rdf"));
    xml.writeNamespace(dc, QStringLiteral("dc"));
    xml.writeNamespace(xmp, QStringLiteral("xmp"));
    xml.writeStartElement(QStringLiteral("adobe:ns:meta/"), QStringLiteral("xmpmeta"));
    xml.writeStartElement(rdf, QStringLiteral("RDF"));
    xml.writeStartElement(rdf, QStringLiteral("Description"));
    xml.writeAttribute(rdf, QStringLiteral("about"), QString());
    writeListed(xml, QStringLiteral("title"), QStringLiteral("Alt"), title, true);
    writeListed(xml, QStringLiteral("creator"), QStringLiteral("Seq"), author, false);
    xml.writeTextElement(xmp, QStringLiteral("CreatorTool"), author);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"w\""));
    return packet;
}

QByteArray describedPdf(const QString& title, const std::function<void(QPdfWriter&)>& draw) {
    QByteArray bytes;
    {
        // The buffer is declared before the writer and so outlives it; both are gone when the
        // block ends, and only then is bytes read.
        QBuffer output(&bytes);
        output.open(QIODevice::WriteOnly);
        QPdfWriter writer(&output);
        // Before the first page is drawn.
        writer.setTitle(title);
        if (!title.isEmpty()) {
            writer.setCreator(QString::fromLatin1(documentAuthor));
            writer.setDocumentXmpMetadata(xmpMetadata(title));
        }
        draw(writer);
    }
    if (title.isEmpty())
        return bytes;
    // Has to come last, because it searches the finished file for its trailer and appends after
    // its end.
    return withInformationEntry(bytes, "Author", QString::fromLatin1(documentAuthor));
}

} // namespace velmora::documents
