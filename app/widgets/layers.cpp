#include "app/widgets/layers.h"

#include "app/widgets/modal_overlay.h"

#include <QPointer>
#include <algorithm>

namespace velmora::app {

namespace {

// The visible layers over window, the one that lies on top first: each layer raises itself over
// the window as it shows, and keeps those shown after it above it.
QList<ModalOverlay*> shownLayers(const QWidget* window) {
    QList<ModalOverlay*> shown;
    for (QObject* child : window->children()) {
        auto* layer = qobject_cast<ModalOverlay*>(child);
        if (layer && layer->isVisible())
            shown.prepend(layer);
    }
    return shown;
}

} // namespace

void closeLayersBut(QWidget* window, const ModalOverlay* keep) {
    QList<QPointer<ModalOverlay>> open;
    for (ModalOverlay* layer : shownLayers(window->window())) {
        if (!keep || (layer != keep && !layer->openedFrom(keep)))
            open.append(layer);
    }
    for (const QPointer<ModalOverlay>& layer : open) {
        // done() and not reject(): a dialog refuses to be cancelled while its save runs.
        if (layer)
            layer->done(QDialog::Rejected);
    }
}

bool isCovered(const ModalOverlay* layer) {
    const QWidget* owner = layer->parentWidget();
    if (!owner || !layer->isVisible())
        return false;
    const QList<ModalOverlay*> shown = shownLayers(owner);
    return !shown.isEmpty() && shown.first() != layer;
}

} // namespace velmora::app
