#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora::app {

// A failure of the page, told in a red box at the top of its content with "Retry" beside the
// sentence when the page can try again. Hidden while there is no sentence.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBanner(QWidget* parent = nullptr);

    // Shows sentence; an empty one hides the banner.
    void setSentence(const QString& sentence);
    QString sentence() const;
    void setRetryOffered(bool offered);

signals:
    void retryClicked();

private:
    QLabel* m_text;
    QPushButton* m_retry;
};

} // namespace velmora::app
