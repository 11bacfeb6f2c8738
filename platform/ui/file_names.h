#pragma once

#include <QString>

namespace velmora::ui {

// The one road every proposed file name takes (a document printed to a file, a save dialog, an
// export): name, made from a title that may hold a learner's or a class's name, turned into one
// file name that every file system the application runs on accepts, Windows' included. A path
// separator is no folder but part of the name, and becomes "-", as does every character a file
// system refuses (< > : | ? * and control characters; a double quote becomes a single one);
// spaces run together; what Windows would silently drop or refuse (dots and spaces at the end, a
// device name such as CON or LPT1), a dot at the start, which hides a file, and a dash there, which
// reads as an option, are mended; the
// name keeps within 255 bytes, its extension kept. Given a suffix ("pdf"), the name ends in it,
// added where it does not already; a name with nothing left is "document".
QString safeFileName(const QString& name, const QString& suffix = {});

} // namespace velmora::ui
