/*
 * Declares a page whose widgets are built once and whose loaded data and busy flags drive the
 * later redraws. The section builders run in the constructor, the rebuild methods run again on
 * each change, and the coroutines send the user's changes.
 */
#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace velmora::app {

class SchoolLogoPicker;

// The administrator's school set-up: how far the foundation records are, the recent activity,
// the school's identity and logo, and the academic years with their three terms.
class SettingsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // Can be called again at any time after construction; it fills the form from the stored
    // school.
    QCoro::Task<void> load();

private:
    QWidget* identitySection();
    QWidget* yearsSection();
    QWidget* nextAreasSection();
    void showLoading(bool loading);
    void rebuildReadiness();
    void rebuildYears();

    QCoro::Task<void> saveSchool();
    QCoro::Task<void> addYear();
    QCoro::Task<void> makeCurrent(QString yearId);
    QCoro::Task<void> ensureYearTerms(QString yearId);
    QCoro::Task<void> editTerm(QJsonObject term);

    // True from the start of a profile save until it ends, whether or not it succeeds; m_creating
    // does the same for a new year. Call rebuildYears() after changing either.
    bool m_saving = false;
    bool m_creating = false;
    // The arrays of the last applied load, kept so that redraws need no new request.
    QJsonArray m_years;
    QJsonArray m_counts;

    QToolButton* m_refresh;
    QWidget* m_busyCard;
    QWidget* m_content;
    QVBoxLayout* m_readiness;
    QVBoxLayout* m_history;
    QLineEdit* m_name;
    QLineEdit* m_code;
    QLineEdit* m_region;
    QLineEdit* m_district;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QPlainTextEdit* m_address;
    SchoolLogoPicker* m_logo;
    QPushButton* m_save;
    QLineEdit* m_newYear;
    QPushButton* m_createYear;
    QVBoxLayout* m_currentPill;
    QVBoxLayout* m_yearCards;
};

} // namespace velmora::app
