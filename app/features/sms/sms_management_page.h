#pragma once

#include "app/core/common/request_key.h"
#include "app/core/sms/sms_management_rules.h"
#include "app/widgets/page/status_line.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class LongList;

// "SMS Management": guardian contacts with their recorded SMS permission, sending to one
// learner's guardian, a class or every class after a preview, and the recent SMS attempts. Our
// own sentences show as written in one red line, successes in the page's status line.
class SmsManagementPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit SmsManagementPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    enum class Tab { Contacts, Send, History };

    // The audience.
    QCoro::Task<void> selectAudience(std::optional<QString> classId);
    QString audienceLabel() const;
    // Sending.
    QCoro::Task<void> previewRecipients();
    QCoro::Task<void> send();
    bool sendingAllowed() const;
    void invalidatePreview();
    void chooseLearner(std::optional<QString> learnerId);
    // The contacts tab (sms_contacts_tab.cpp).
    QCoro::Task<void> updateConsent(QJsonObject contact);
    QCoro::Task<void> recordBulkConsent();
    QCoro::Task<void> editPhone(QJsonObject contact);
    QCoro::Task<void> reloadAfter(QString outcome,
                                  StatusLine::Kind kind = StatusLine::Kind::Success);
    void renderContacts();
    QWidget* contactCard(const QJsonObject& contact);
    QWidget* contactsPager(int count);

    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setResult(std::optional<QString> result,
                   StatusLine::Kind kind = StatusLine::Kind::Success);
    void render();
    void renderAudience();
    void renderSend();
    void renderHistory();
    QWidget* buildContactsTab();
    QWidget* buildSendTab();
    QWidget* buildHistoryTab();

    QJsonArray m_classes;
    QJsonArray m_contacts;
    sms::ContactSearch m_contactSearch; // the contacts sorted and searchable, once per load
    QJsonArray m_history;
    std::optional<QString> m_class;
    bool m_individual = false;
    std::optional<QString> m_learner;
    std::optional<QJsonObject> m_preview;
    bool m_busy = false;
    bool m_loaded = false;
    Tab m_tab = Tab::Contacts;
    int m_page = 0;
    int m_pageSize = 10;
    QSet<QString> m_selection;
    RequestAttempt m_attempt;

    QVBoxLayout* m_audience = nullptr;
    QList<QPushButton*> m_tabButtons;
    QPushButton* m_refresh = nullptr;
    QProgressBar* m_busyBar = nullptr;
    QLabel* m_error = nullptr;
    StatusLine* m_result = nullptr;
    QWidget* m_contactsTab = nullptr;
    QWidget* m_sendTab = nullptr;
    QWidget* m_historyTab = nullptr;
    QLineEdit* m_search = nullptr;
    QVBoxLayout* m_contactsList = nullptr; // the count, the selection's buttons and its hint
    LongList* m_contactCards = nullptr;
    QVBoxLayout* m_contactsPager = nullptr;
    QWidget* m_modes = nullptr;
    QPushButton* m_individualChip = nullptr;
    QPushButton* m_bulkChip = nullptr;
    QWidget* m_individualBox = nullptr;
    QLineEdit* m_learnerSearch = nullptr;
    QVBoxLayout* m_suggestions = nullptr;
    QLabel* m_chosenLearner = nullptr;
    QLabel* m_audienceLine = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_messageCount = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_sendButton = nullptr;
    QVBoxLayout* m_previewLines = nullptr;
    LongList* m_historyList = nullptr;
};

} // namespace velmora::app
