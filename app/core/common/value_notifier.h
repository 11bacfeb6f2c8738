/*
 * Holds one QVariant and signals when it is replaced by a different one.
 */
#pragma once

#include <QObject>
#include <QVariant>

namespace velmora::app {

// A value that announces each change to its listeners.
class ValueNotifier : public QObject {
    Q_OBJECT
public:
    explicit ValueNotifier(QVariant initial = {}, QObject* parent = nullptr)
        : QObject(parent)
        , m_value(std::move(initial)) {}

    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value) {
        // An equal value is dropped silently, which also ends the loop when a listener writes the
        // same value back.
        if (value == m_value)
            return;
        m_value = value;
        emit changed(m_value);
    }

signals:
    void changed(const QVariant& value);

private:
    QVariant m_value;
};

} // namespace velmora::app
