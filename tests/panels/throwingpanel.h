#pragma once
// A panel whose refresh throws, to see an exception escape the exchange
// tick: a standard exception or anything else.

#include <stdexcept>

template <class Panel>
class ThrowingPanel : public Panel {
public:
    explicit ThrowingPanel(bool standard)
        : m_standard(standard)
    {
    }
    void refreshView(bool) override
    {
        if (m_standard)
            throw std::runtime_error("refresh failed");
        throw 42;
    }

private:
    bool m_standard;
};
