#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>

class QAbstractButton;
class QMenu;

namespace velmora::test {

class AppWindow;

// A walk through everything a page offers, as a curious user takes it, in a window that shows
// the page: the page as it opens, each tab of each tab bar there (and the tabs a chosen tab shows
// in turn), every button and every entry of every menu at each of those places, and each tab of
// the dialog a step opens. What a step opened is closed again before the next step. Of the
// buttons of one name (the same action on each row of a list) the first and the last stand for the
// others, and a menu shown on every row of a list is walked once.
class PlaceWalk {
public:
    struct Ways {
        // Opens the page afresh in the window, signed in as its visitor.
        std::function<void()> openPage;
        // Waits until the window shows the answers to whatever the last step sent.
        std::function<void()> settle;
        // Looks at the window at a place and after each step, where names it.
        std::function<void(const std::string& where)> look;
    };

    PlaceWalk(AppWindow& window, QString path, Ways ways);

    // Walks the page from where it opens; fails where the way back to a place is gone.
    void walk();

    // How many places the walk looked at, how many steps it took and how many dialogs or windows
    // those steps opened.
    int places() const { return m_places; }
    int steps() const { return m_steps; }
    int opened() const { return m_opened; }

private:
    // A step of the way to a place: the tab chosen in a tab bar, known by its tabs.
    struct TabStep {
        QString bar;
        int index = 0;
        QString name;
    };
    using Place = QList<TabStep>;
    // A button as a user knows it again after the page was drawn anew: its name and its place
    // among the buttons of that name.
    struct Reach {
        QString name;
        int index = 0;
    };

    static std::string placeName(const Place& place);
    void goTo(const Place& place);
    void closeWhatOpened();
    void lookAtWhatOpened(const std::string& step);
    QList<QAbstractButton*> reachableButtons() const;
    QAbstractButton* find(const Reach& reach) const;
    QList<Reach> newButtons();
    QList<QAbstractButton*> menuButtons() const;
    void walkStep(const Place& place, const std::string& step, const std::function<bool()>& take);
    void walkPlace(const Place& place);

    AppWindow& m_window;
    QString m_path;
    Ways m_ways;
    int m_places = 0;
    int m_steps = 0;
    int m_opened = 0;
    QStringList m_barsWalked;
    QList<QPointer<QAbstractButton>> m_walked;
    QList<std::pair<QString, QStringList>> m_menusWalked;
};

} // namespace velmora::test
