#pragma once

#include <QObject>
#include <QString>

namespace velmora::app::assessment {

// Sign-out deletes the user's mark drafts. Just before, it announces it here, so that an open
// mark entry page writes what it holds in the order of that clean-up and writes nothing more for
// that user afterwards: no draft of a signed-out user is left behind.
class MarksDraftCleanup : public QObject {
    Q_OBJECT
public:
    static MarksDraftCleanup& instance();
    void announce(const QString& userId) { emit starting(userId); }

signals:
    void starting(const QString& userId);
};

} // namespace velmora::app::assessment
