/*
 * Declares the form page for a new school, with one error label per field and another for the
 * whole form.
 */
#pragma once

#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

// Creates the school of a newly registered administrator, who becomes its school_admin.
class SchoolSetupPage : public QWidget {
    Q_OBJECT
public:
    // Sizes both arrays below and the table of field descriptions, and bounds the loops over them.
    static constexpr int fieldCount = 7;

    explicit SchoolSetupPage(QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString errorText() const;

private:
    QCoro::Task<void> createSchool();
    QCoro::Task<void> signOut();
    bool validate();
    SubmitFeedback feedback();
    void setBusy(bool busy);

    // Null until the constructor's loop fills both arrays.
    std::array<QLineEdit*, fieldCount> m_fields{};
    std::array<QLabel*, fieldCount> m_fieldErrors{};
    QLabel* m_error;
    QPushButton* m_create;
    QPushButton* m_signOut;
    bool m_busy = false;
};

} // namespace velmora::app
