/*
 * Runs a status change as one procedure call with the row id as its single named argument; the
 * caller's role is read first only when the move carries an adminRefusal.
 */
#include "app/core/common/status_move.h"

#include "app/core/common/caller.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonObject>

namespace velmora::app {

QCoro::Task<void> moveStatus(backend::BackendClient& client, StatusMove move, QString rowId) {
    if (!move.adminRefusal.isEmpty()) {
        const Caller caller = co_await Caller::read(client);
        if (!caller.isAdmin())
            throw FormatError(move.adminRefusal);
    }
    const QJsonObject args{{move.idParameter, rowId}};
    co_await client.rpc(move.procedure, args);
}

} // namespace velmora::app
