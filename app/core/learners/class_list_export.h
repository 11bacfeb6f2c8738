#pragma once

#include "app/core/learners/class_list_data.h"

#include <QByteArray>
#include <QString>

namespace velmora::app::learners {

// What both class list documents print above and around the learners.
struct ClassListHeading {
    QString className;
    QString schoolName;
    QString classTeacherName;
    QString academicYearName;
};

// The class list as an XLSX workbook (a sheet per group) or an A4 PDF (a section per group, its
// heading and table header repeated on every page, "Page N of M" counted over the whole file),
// both with the columns No., Student code, Name, Gender and, when asked, Date of birth. A birth
// date that cannot be read stops the document with its sentence.
class ClassListExport {
public:
    ClassListExport() = delete;

    static QByteArray excel(const ClassListHeading& heading, const ClassListGroups& groups,
                            bool datesOfBirth);
    static QByteArray pdf(const ClassListHeading& heading, const ClassListGroups& groups,
                          bool datesOfBirth);

    // The four title lines of a group.
    static QStringList titleLines(const ClassListHeading& heading, const QString& label,
                                  qsizetype count);
};

} // namespace velmora::app::learners
