#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::teacher_workspace {

// The help assistant: sends one question at a time to the backend's assistant (the edge function
// velmora-assistant) with where the user is, and answers its reply. It changes no school record
// and keeps no conversation.
class VelmoraAssistantService {
public:
    explicit VelmoraAssistantService(backend::BackendClient& client = sharedClient());

    // The answer; refuses an empty question or one longer than 3000 characters without asking.
    QCoro::Task<QString> ask(QString question, QString currentRoute, QString role,
                             QString schoolName);

    // The trimmed question, or the refusal.
    static QString checkedQuestion(const QString& question);
    // The request body of a checked question.
    static QJsonObject requestBody(const QString& question, const QString& currentRoute,
                                   const QString& role, const QString& schoolName);
    // The answer in the reply, or the refusal its `error` or its shape gives.
    static QString answerOf(const QJsonValue& reply);

    // Whether the role is a teacher's ("teacher", "class_teacher").
    static bool isTeacher(const QString& role);
    // The four suggested questions for the role.
    static QStringList suggestions(const QString& role);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::teacher_workspace
