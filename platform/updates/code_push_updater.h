#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <stdexcept>

namespace velmora::updates {

// Names the reason a check or download failed.
struct CodePushError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class PatchCheckResult { upToDate, available, restartRequired, unavailable };

// An updater that replaces the application module with patches downloaded at run time.
// Patch numbers are nothing for the base release without patches.
class CodePushUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual QCoro::Task<std::optional<int>> currentPatchNumber() = 0;
    virtual QCoro::Task<std::optional<int>> nextPatchNumber() = 0;
    virtual QCoro::Task<PatchCheckResult> checkForUpdate(QString track) = 0;
    virtual QCoro::Task<void> update(QString track) = 0;
};

// There is no code-push service for a native module: this updater reports itself unusable,
// answers "unavailable" to every check and never downloads or runs anything.
class UnavailableCodePushUpdater : public CodePushUpdater {
    Q_OBJECT
public:
    using CodePushUpdater::CodePushUpdater;
    bool isAvailable() const override { return false; }
    QCoro::Task<std::optional<int>> currentPatchNumber() override;
    QCoro::Task<std::optional<int>> nextPatchNumber() override;
    QCoro::Task<PatchCheckResult> checkForUpdate(QString track) override;
    QCoro::Task<void> update(QString track) override;
};

// The updater of this build.
CodePushUpdater* createCodePushUpdater(QObject* parent = nullptr);

} // namespace velmora::updates
