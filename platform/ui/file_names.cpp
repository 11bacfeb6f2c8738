#include "platform/ui/file_names.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmora::ui {

namespace {

// The longest file name, in bytes of UTF-8, that the file systems in use accept.
constexpr qsizetype longestName = 255;

QChar replacementFor(QChar c) {
    if (c == u'"')
        return u'\'';
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return u' ';
    if (QStringLiteral("/\\<>:|?*").contains(c))
        return u'-';
    return c;
}

// The extension of name: the letters and digits after its last dot, at most five of them ("pdf",
// "xlsx"); none when what follows the dot is part of the name ("Ama K. Mensah").
QString extensionOf(const QString& name) {
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,5})$"));
    const QRegularExpressionMatch match = extension.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Whether Windows takes base (the name before its first dot) for a device.
bool isDeviceName(const QString& base) {
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(base.trimmed()).hasMatch();
}

// base cut so that base and the ending together keep within the longest name, without splitting
// a character.
QString fitted(QString base, const QString& ending) {
    const qsizetype room = longestName - ending.toUtf8().size();
    while (!base.isEmpty() && base.toUtf8().size() > room) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base;
}

} // namespace

QString safeFileName(const QString& name, const QString& suffix) {
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe.append(replacementFor(c));
    safe = safe.simplified();

    QString extension = suffix.isEmpty() ? extensionOf(safe) : suffix;
    QString base = safe;
    if (!extension.isEmpty() &&
        base.endsWith(QStringLiteral(".") + extension, Qt::CaseInsensitive)) {
        extension = base.right(extension.size()); // as written
        base.chop(extension.size() + 1);
    }
    // A dot or space at the end is dropped by Windows; a dot at the start hides the file, and a
    // dash there reads as an option where the name is typed.
    while (!base.isEmpty() && (base.back() == u'.' || base.back() == u' '))
        base.chop(1);
    while (!base.isEmpty() &&
           (base.front() == u'.' || base.front() == u' ' || base.front() == u'-'))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("document");
    if (isDeviceName(base.section(u'.', 0, 0)))
        base.insert(base.indexOf(u'.') < 0 ? base.size() : base.indexOf(u'.'), u'_');
    const QString ending = extension.isEmpty() ? QString() : QStringLiteral(".") + extension;
    base = fitted(base, ending);
    while (!base.isEmpty() && (base.back() == u'.' || base.back() == u' '))
        base.chop(1);
    return base + ending;
}

} // namespace velmora::ui
