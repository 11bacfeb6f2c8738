#pragma once

namespace velmora::app {
class ValueNotifier;
} // namespace velmora::app

namespace velmora::app::school {

// A counter (int, from 0) the settings page raises after each school save; the shell adds it to
// the logo address so a replaced logo at the same address is fetched again.
ValueNotifier& schoolBrandingRevision();

} // namespace velmora::app::school
