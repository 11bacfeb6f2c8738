#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace velmora::app {

// A floating message at the bottom of the window, with an optional action. One per window:
// a new one replaces the one shown. It hides itself after a few seconds.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int displayMs = 4000;

    static SnackBar* show(QWidget* anywhere, const QString& message, const QString& actionText = {},
                          std::function<void()> action = {});
    // The snack bar currently shown in widget's window, or null.
    static SnackBar* current(const QWidget* anywhere);

    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& message, const QString& actionText,
             std::function<void()> action);
    void place();

    QLabel* m_text;
    QPushButton* m_action = nullptr;
    QTimer* m_timer;
};

} // namespace velmora::app
