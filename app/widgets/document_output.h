#pragma once

namespace velmora::documents {
class DocumentPresenter;
}

namespace velmora::app {

// Where pages hand their documents: the printing facility the runner registered, or the
// system's print, preview and save dialogs when the application runs without one.
documents::DocumentPresenter& documentPresenter();

} // namespace velmora::app
