/*
 * Defines the storage logging category, which logging rules address as velmora.storage.
 */
#include "platform/storage/storage_log.h"

namespace velmora::storage {
Q_LOGGING_CATEGORY(storageLog, "velmora.storage")
}
