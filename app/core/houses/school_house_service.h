#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::houses {

// The caller's school's houses: one snapshot (houses with their member counts, classes and
// learners with their class and house), and assigning learners to a house or out of every house.
// The server decides the school and who may assign.
class SchoolHouseService {
public:
    explicit SchoolHouseService(backend::BackendClient& client = sharedClient());

    // Fails with a PlainError when the answer is not an object.
    QCoro::Task<QJsonObject> load();
    // No house clears the house of those learners.
    QCoro::Task<void> assign(QStringList studentIds, std::optional<QString> houseId);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::houses
