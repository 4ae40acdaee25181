#pragma once
// A stand-in for a partner panel (the flow meter or the CP tester) built on
// the shared link state alone: its own link to a board on the simulated
// stand, the three link buttons, and two receiving slots whose codes and
// disconnect behaviour the test chooses as that panel has them.

#include "link/connection.h"
#include "link/devicepanel.h"

#include <QMetaObject>
#include <QToolButton>

class StandInPanel : public DevicePanel {
    Q_OBJECT
public:
    struct Role {
        QString name;           // log tag
        uint16_t vendorId;
        uint16_t productId;
        int deviceIndex;
        int disconnectMs;
        int connect2, disconnect2;   // codes obeyed from the partner shown on buttConnect_2
        int connect3, disconnect3;   // and on buttConnect_3
        bool disconnectByToggle;     // a partner's disconnect code runs connectionToggled(false)
    };
    static Role flowMeter() { return {"CPFm", 0x1251, 0x5201, 2, 1500, 5, 6, 7, 8, false}; }
    static Role cpTester() { return {"CPTester", 0x5631, 0x5346, 3, 1500, 7, 8, 7, 8, true}; }

    explicit StandInPanel(const Role& role)
        : DevicePanel(nullptr, role.disconnectMs)
        , m_role(role)
    {
        auto* own = makeButton("buttConnect");
        auto* partner2 = makeButton("buttConnect_2");
        auto* partner3 = makeButton("buttConnect_3");
        // As a form's setupUi does: the partner buttons reach their slots by name.
        QMetaObject::connectSlotsByName(this);
        setLinkButtons(own, partner2, partner3);
        setConnection(new Connection(this, role.vendorId, role.productId, role.deviceIndex));
        setExchangePeriod(60000);
        setLinkCheckPeriod(5000);
        tryConnect();
    }

    QString deviceName() override { return m_role.name; }
    void announceComPorts() override {}
    void refreshView(bool) override {}

public slots:
    // Receives the panel shown on buttConnect_2 (the test bench for both roles).
    void partner2_con_state(int code)
    {
        handlePartnerCode(partnerButton2(), code, m_role.connect2, m_role.disconnect2);
    }
    // Receives the panel shown on buttConnect_3.
    void partner3_con_state(int code)
    {
        handlePartnerCode(partnerButton3(), code, m_role.connect3, m_role.disconnect3);
    }

protected:
    void onPartnerDisconnectRequest() override
    {
        if (m_role.disconnectByToggle)
            connectionToggled(false);
        else
            disconnectLink();
    }

private:
    QToolButton* makeButton(const char* name)
    {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        return button;
    }

    Role m_role;
};
