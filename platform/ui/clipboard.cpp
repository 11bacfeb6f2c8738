/*
 * Forwards to the one clipboard QGuiApplication owns, so an application object must exist before
 * either call.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velmora::ui {

void SystemClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
QString SystemClipboard::text() const {
    return QGuiApplication::clipboard()->text();
}

} // namespace velmora::ui
