#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmora::app {

// The help assistant's chat sheet: questions about how to do things, answered one at a time by
// the backend's assistant. The conversation lives only as long as the sheet.
class VelmoraAssistantSheet : public QWidget {
    Q_OBJECT
public:
    VelmoraAssistantSheet(QString role, QString route, QString schoolName,
                          QWidget* parent = nullptr);

    const QString& role() const { return m_role; }
    const QString& route() const { return m_route; }
    const QString& schoolName() const { return m_schoolName; }
    bool isTeacher() const;
    QStringList suggestions() const;
    bool isBusy() const { return m_busy; }

    // Asks the question (the input field's text when none is given); a blank question or one
    // asked while another is answered does nothing.
    QCoro::Task<void> send(std::optional<QString> question = std::nullopt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ChatItem {
        QString text;
        bool fromUser = false;
        bool isError = false;
    };

    void addItem(const ChatItem& item);
    void setBusy(bool busy);
    void fitInput();
    void fitHeight();
    void scrollToBottom();

    QString m_role;
    QString m_route;
    QString m_schoolName;
    QList<ChatItem> m_items;
    bool m_busy = false;

    QWidget* m_intro;
    QScrollArea* m_chat;
    QVBoxLayout* m_bubbles;
    QProgressBar* m_progress;
    QPlainTextEdit* m_input;
    QPushButton* m_send;
};

} // namespace velmora::app
