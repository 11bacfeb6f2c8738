#pragma once

namespace velmora::app {

// Registers the embedded images and fonts; the module and tests call it before drawing.
void initResources();

} // namespace velmora::app
