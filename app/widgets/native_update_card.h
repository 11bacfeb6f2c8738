#pragma once

#include "app/core/app/native_patch_service.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora::app {

// The installed release and its code-push patch: reads the patch state when first shown and on
// each return to the foreground, checks for a newer patch and downloads it only when the user
// asks, and says when a restart is needed.
class NativeUpdateCard : public QFrame {
    Q_OBJECT
public:
    // The build's patch service unless one is given.
    explicit NativeUpdateCard(std::unique_ptr<app::NativePatchService> service = nullptr,
                              QWidget* parent = nullptr);
    ~NativeUpdateCard() override;

    bool isBusy() const { return m_busy; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> read();
    QCoro::Task<void> check();
    QCoro::Task<void> download();
    void hold(const app::NativePatchInfo& info);
    void setBusy(bool busy);
    void render();

    std::shared_ptr<app::NativePatchService> m_service; // shared: a running call outlives the card
    std::optional<app::NativePatchInfo> m_info;
    std::optional<app::NativePatchStatus> m_status;
    bool m_busy = false;
    QString m_message;
    bool m_started = false;

    QLabel* m_patchLine;
    QLabel* m_restartLine;
    QLabel* m_restartHint;
    QLabel* m_messageLine;
    QProgressBar* m_progress;
    QPushButton* m_check;
    QPushButton* m_download;
};

} // namespace velmora::app
