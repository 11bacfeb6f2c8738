/*
 * Declares the logging category so that several storage sources can share it.
 */
#pragma once

#include <QLoggingCategory>

namespace velmora::storage {
Q_DECLARE_LOGGING_CATEGORY(storageLog)
}
