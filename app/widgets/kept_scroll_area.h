#pragma once

#include <QPoint>
#include <QPointer>
#include <QScrollArea>

namespace velmora::app {

// A scrolling area of a page, drawn without a frame or a background of its own, that keeps the
// place the user scrolled to through whatever the page does to it: its content replaced
// (setContent), content drawn anew that is shorter for a moment, and a load of the page it stands
// in, during which the content may stay shorter for as long as the reply takes. The page's frame
// holds the place of every kept area in the page when a load starts and takes each back there as
// the reloaded content lays itself out. Every scroll area a page makes is one, the frame's own
// column included, and a list that a page draws again goes into the same area each time, never
// into a new one, which would start at its top.
//
//   m_list = new KeptScrollArea;                    // once, where the page is built
//   m_list->setContent(rowsOf(m_rows));             // at every redraw
class KeptScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // The way the content scrolls; the other way it takes the room the area has. WithPage: it
    // does not scroll at all but stands as tall as its content at its width, so that a list in a
    // page that scrolls is moved by the page alone and never runs below the window with a scroll
    // bar of its own cut.
    enum class Scrolls { Down, Sideways, BothWays, WithPage };

    explicit KeptScrollArea(Scrolls scrolls = Scrolls::Down, QWidget* parent = nullptr);
    // An area showing content from the start.
    explicit KeptScrollArea(QWidget* content, Scrolls scrolls = Scrolls::Down);

    // Shows content in place of what the area held, at the same place. The old content is
    // deleted later: it may hold the control whose signal led here.
    void setContent(QWidget* content);
    // Takes the area back to where it stands now while content drawn anew lays itself out.
    void keepPlace();

    // A load of the page under root starts: every kept area under root remembers its place, and
    // keeps it however short the content is until the load ends. Holds nest: a page whose reload
    // goes on in steps of its own after the frame's load holds the places through them all.
    static void holdPlaces(QWidget* root);
    // The load ended: every kept area under root whose last hold this was goes back to the place
    // it held.
    static void restorePlaces(QWidget* root);

    // Holds the places under root from its making to its end, for a reload that goes on after
    // the frame's load has ended (a period read after the assignments):
    //   const KeptScrollArea::Hold keeping(this);
    class Hold {
    public:
        explicit Hold(QWidget* root);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<QWidget> m_root;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepPlaceAt(QPoint place);
    // As tall as the content at the area's width (WithPage).
    void fitContent();

    Scrolls m_scrolls;

    int m_holds = 0;
    QPoint m_held;
};

} // namespace velmora::app
