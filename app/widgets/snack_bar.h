#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace velmora::app {

// A floating message at the bottom of the window, with an optional action. One per window:
// a new one replaces the one shown. It hides itself after a few seconds. A failure is told in
// the theme's error colour (`showError`), everything else on the dark bar.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int displayMs = 4000;

    enum class Look { Plain, Error };

    static SnackBar* show(QWidget* anywhere, const QString& message, const QString& actionText = {},
                          std::function<void()> action = {});
    static SnackBar* showError(QWidget* anywhere, const QString& message);
    // The snack bar currently shown in widget's window, or null.
    static SnackBar* current(const QWidget* anywhere);

    QString message() const;
    Look look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& message, Look look, const QString& actionText,
             std::function<void()> action);
    static SnackBar* showIn(QWidget* anywhere, const QString& message, Look look,
                            const QString& actionText, std::function<void()> action);
    void place();

    QLabel* m_text;
    QPushButton* m_action = nullptr;
    QTimer* m_timer;
    Look m_look;
};

} // namespace velmora::app
