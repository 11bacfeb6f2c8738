#pragma once

#include <QObject>

namespace velmora::app {

class AccountLookup;

// Announces every auth-state event of the account lookup, so the router re-checks its rules.
class RouterRefreshStream : public QObject {
    Q_OBJECT
public:
    explicit RouterRefreshStream(AccountLookup* lookup, QObject* parent = nullptr);

signals:
    void changed();
};

} // namespace velmora::app
