/*
 * Spells out the expected workspace menus as ordered label lists, and offers one helper that
 * derives a shorter menu from a longer one. The lists are shared constants, so a test compares a
 * drawn menu with them by plain list equality: a changed letter, a swapped pair or an extra entry
 * is enough to fail. A role that sees less than the full menu gets no list of its own here; its
 * expectation comes from passing a list through the helper together with the labels to drop.
 */
#pragma once

#include <QStringList>

// Each role's workspace menu as it must read, label by label, in order: what the route table
// and the drawn menus are checked against.
namespace velmora::test {

// Unlike the two longer menus, this one does not end with "About Velmora".
inline const QStringList platformMenu = {"Platform Home", "Notifications", "Help & User Manual"};

// Not a subset of the administrator's list that the helper could produce: "My class learners"
// appears only here, and "Teacher Workspace" comes before "Timetable" here but after it there. The
// teacher and class_teacher roles are both checked against it.
inline const QStringList teacherMenu = {"Dashboard",
                                        "My class learners",
                                        "Teacher Workspace",
                                        "Timetable",
                                        "Assessments",
                                        "Examination Papers",
                                        "Basic 9 Mocks",
                                        "Exam Schedule",
                                        "AI Question Generator",
                                        "Question Bank Review",
                                        "Marks entry",
                                        "Results",
                                        "Attendance",
                                        "Notifications",
                                        "Help & User Manual",
                                        "About Velmora"};

// The longest list, with 39 labels. It also serves as the base for roles without a list of their
// own, so adding or moving a label here changes what those roles are expected to show.
inline const QStringList schoolAdminMenu = {"Dashboard",
                                            "Admissions",
                                            "Students",
                                            "School Houses",
                                            "Teachers",
                                            "Staff & HR",
                                            "Classes",
                                            "Subjects",
                                            "Assignments",
                                            "Timetable",
                                            "Teacher Workspace",
                                            "Assessments",
                                            "Examination Papers",
                                            "Basic 9 Mocks",
                                            "Exam Schedule",
                                            "AI Question Generator",
                                            "Question Bank Review",
                                            "Marks entry",
                                            "Results",
                                            "Term Finalization",
                                            "Attendance",
                                            "Reports",
                                            "GES Statistics",
                                            "Report Card",
                                            "Analytics",
                                            "Notifications",
                                            "School Communications",
                                            "SMS Management",
                                            "Fees & Finance",
                                            "Payroll",
                                            "Fee Statements",
                                            "School Setup",
                                            "Student Promotion",
                                            "Student Elections",
                                            "Administration",
                                            "Portal Access",
                                            "School Library",
                                            "Help & User Manual",
                                            "About Velmora"};

// menu without the hidden labels.
inline QStringList without(QStringList menu, const QStringList& hidden) {
    // Labels match by exact text and every equal entry goes. Dropping "SMS Management" and "School
    // Houses" from the 39 administrator labels leaves 37 in their old order. A label that is not
    // in the menu removes nothing and raises no error.
    for (const QString& label : hidden)
        menu.removeAll(label);
    // The menu came in by value, so the shared constant it was copied from is unchanged.
    return menu;
}

} // namespace velmora::test
