#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace velmora::app::portal {

class PortalService;

struct PortalReportFile {
    QByteArray pdf; // one A4 report card
    QString fileName;
};

// The learner's published report card for the term as a PDF, with the learner's photo when the
// account may see it, and the name it is saved under.
QCoro::Task<PortalReportFile> portalReportCard(PortalService& service,
                                               std::optional<QString> schoolCode, QString studentId,
                                               QString termId);

} // namespace velmora::app::portal
