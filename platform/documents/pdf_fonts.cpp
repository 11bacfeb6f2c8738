/*
 * Registers the embedded faces with Qt on the first call and keeps the family name for later
 * calls.
 */
#include "platform/documents/pdf_document.h"

#include <QFontDatabase>

namespace velmora::documents {

QString documentFontFamily() {
    static const QString family = [] {
        QString name;
        for (const char* face :
             {":/velmora/fonts/NotoSans-Regular.ttf", ":/velmora/fonts/NotoSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // The first face that loads names the family; a face that fails yields no families.
            if (name.isEmpty() && !families.isEmpty())
                name = families.constFirst();
        }
        return name.isEmpty() ? QStringLiteral("Noto Sans") : name;
    }();
    return family;
}

} // namespace velmora::documents
