#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>

class QWidget;

// The two cards of the examinations page, drawn from the page's state: the library of papers and
// the detail of the selected paper with its figures, sections, questions and question bank.
// They hold no state; the page draws them again after every change.
namespace velmora::app::exam_views {

// shownSelectedId is the paper selected in the library this one replaces: the selection's tint
// moves from it.
QWidget* paperLibrary(const QJsonArray& papers, const QString& selectedId,
                      const QString& shownSelectedId,
                      const std::function<void(const QJsonObject&)>& onSelect);

// The detail card while no paper is selected.
QWidget* noPaperSelected();

struct PaperDetail {
    QJsonObject paper;
    QJsonArray sections;  // highest number first
    QJsonArray questions; // highest number first
    QJsonArray bank;      // newest first
    bool admin = false;
    // A change is under way: every action waits for it.
    bool locked = false;
};

struct PaperDetailActions {
    std::function<void()> print;
    std::function<void()> submit;
    std::function<void()> publish;
    std::function<void()> reopen;
    std::function<void()> archive;
    std::function<void()> deleteDraft;
    std::function<void()> addSection;
    std::function<void()> addQuestion;
    std::function<void(const QJsonObject& bankRow)> addFromBank;
    std::function<void(const QJsonObject& question)> removeQuestion;
};

QWidget* paperDetail(const PaperDetail& detail, const PaperDetailActions& actions);

// The bank questions offered at once.
inline constexpr int kBankShown = 8;

} // namespace velmora::app::exam_views
