// How the test windows wait for their layout: they settle however long each pass of the event
// loop takes (a sanitized build on a busy machine), and a layout that keeps moving, in every pass
// or in every other, is told as never settling, with what kept moving, instead of holding the
// test until its time is up.
#include "tests/support/layout_settles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <gmock/gmock.h>

namespace {

// Asks for its layout again for the given number of times (or for ever), taking the given time
// to arrange itself each time; the next request comes in the next pass of the event loop, or
// through a helper that passes it on in the pass after that, so that a quiet pass comes between.
class Rearranging : public QWidget {
public:
    enum class Next { NextPass, AfterAQuietPass };

    Rearranging(int passes, std::chrono::milliseconds eachTakes, Next next = Next::NextPass)
        : m_passes(passes)
        , m_eachTakes(eachTakes)
        , m_next(next) {
        setObjectName(QStringLiteral("restless"));
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }

    static constexpr int forEver = -1;
    int passesLeft() const { return m_passes; }
    void stop() { m_passes = 0; }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && m_passes != 0) {
            QThread::msleep(static_cast<unsigned long>(m_eachTakes.count()));
            if (m_passes != forEver)
                --m_passes;
            if (m_passes != 0)
                QCoreApplication::postEvent(m_next == Next::NextPass ? static_cast<QObject*>(this)
                                                                     : &m_passOn,
                                            new QEvent(QEvent::LayoutRequest));
        }
        return QWidget::event(event);
    }

private:
    // Not a widget of the window: what it does is no move of the window's.
    class PassOn : public QObject {
    public:
        explicit PassOn(QWidget* to)
            : m_to(to) {}

    protected:
        bool event(QEvent* event) override {
            if (event->type() != QEvent::LayoutRequest)
                return QObject::event(event);
            QCoreApplication::postEvent(m_to, new QEvent(QEvent::LayoutRequest));
            return true;
        }

    private:
        QWidget* m_to;
    };

    int m_passes;
    std::chrono::milliseconds m_eachTakes;
    Next m_next;
    PassOn m_passOn{this};
};

TEST(LayoutSettlesTest, ALayoutWhosePassesTakeLongSettlesWhenItStopsMoving) {
    // Twelve seconds in all, longer than any wait measured in time would give a layout.
    Rearranging window(6, std::chrono::seconds(2));
    window.show();
    EXPECT_TRUE(velmora::test::layoutSettles(&window));
    EXPECT_EQ(window.passesLeft(), 0);
}

TEST(LayoutSettlesTest, ALayoutThatKeepsMovingNeverSettlesAndIsNamed) {
    for (const auto next : {Rearranging::Next::NextPass, Rearranging::Next::AfterAQuietPass}) {
        SCOPED_TRACE(next == Rearranging::Next::NextPass ? "every pass" : "every other pass");
        Rearranging window(Rearranging::forEver, std::chrono::milliseconds(0), next);
        window.show();
        const testing::AssertionResult settled = velmora::test::layoutSettles(&window);
        EXPECT_FALSE(settled);
        EXPECT_THAT(settled.message(), testing::HasSubstr("the layout never settled"));
        EXPECT_THAT(settled.message(),
                    testing::HasSubstr("QWidget \"restless\": LayoutRequest in 1000 passes"));
        window.stop();
    }
}

} // namespace
