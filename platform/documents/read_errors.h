#pragma once

#include <stdexcept>

namespace velmora::documents {

// A damaged or incomplete file: the technical reason, never shown to the user as it stands.
struct DocumentReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decompression produced more bytes than the caller allowed.
struct ExpansionLimitError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace velmora::documents
