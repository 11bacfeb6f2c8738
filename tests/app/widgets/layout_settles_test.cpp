// How the test windows wait for their layout: they settle however long each pass of the event
// loop takes (a sanitized build on a busy machine), and a layout that moves in every pass is told
// as never settling instead of holding the test until its time is up.
#include "tests/support/layout_settles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Asks for its layout again in each of the given number of passes (or in every pass), taking
// the given time to arrange itself in each.
class Rearranging : public QWidget {
public:
    Rearranging(int passes, std::chrono::milliseconds eachTakes)
        : m_passes(passes)
        , m_eachTakes(eachTakes) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }

    static constexpr int everyPass = -1;
    int passesLeft() const { return m_passes; }
    void stop() { m_passes = 0; }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && m_passes != 0) {
            QThread::msleep(static_cast<unsigned long>(m_eachTakes.count()));
            if (m_passes != everyPass)
                --m_passes;
            if (m_passes != 0)
                QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        }
        return QWidget::event(event);
    }

private:
    int m_passes;
    std::chrono::milliseconds m_eachTakes;
};

TEST(LayoutSettlesTest, ALayoutWhosePassesTakeLongSettlesWhenItStopsMoving) {
    // Twelve seconds in all, longer than any wait measured in time would give a layout.
    Rearranging window(6, std::chrono::seconds(2));
    window.show();
    EXPECT_TRUE(velmora::test::layoutSettles(&window));
    EXPECT_EQ(window.passesLeft(), 0);
}

TEST(LayoutSettlesTest, ALayoutThatMovesInEveryPassNeverSettles) {
    Rearranging window(Rearranging::everyPass, std::chrono::milliseconds(0));
    window.show();
    EXPECT_FALSE(velmora::test::layoutSettles(&window));
    window.stop();
}

} // namespace
