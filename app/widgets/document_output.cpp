/*
 * Looks the presenter up on each call, so one registered later replaces the fallback from then on.
 */
#include "app/widgets/document_output.h"

#include "platform/documents/document_presenter.h"
#include "platform/host/plugin_registry.h"

#include <QApplication>
#include <QPointer>

namespace velmora::app {

documents::DocumentPresenter& documentPresenter() {
    if (auto* registered = platform::PluginRegistry::instance().get<documents::DocumentPresenter>(
            QString::fromLatin1(platform::plugin_names::printing)))
        return *registered;
    static QPointer<documents::DocumentPresenter> dialogs;
    // The QPointer turns null once the fallback is destroyed, so the next call builds another.
    if (!dialogs)
        dialogs = new documents::DialogDocumentPresenter(qApp);
    return *dialogs;
}

} // namespace velmora::app
