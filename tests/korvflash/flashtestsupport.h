#pragma once
// What the flasher's tests share: a recorder for korvflash's message boxes,
// a hand-made HID device, and the form's widgets by their object names.

#include "flashboxes.h"
#include "hidcontroller.h"
#include "unit1.h"

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

namespace flashtest {

// Records every box korvflash shows, and shows none.
class BoxRecorder {
public:
    BoxRecorder()
    {
        korvflash::setBoxPresenter([this](QWidget*, const korvflash::FlashBox& box) {
            shown << box;
            if (onShow)
                onShow(box);
        });
    }
    ~BoxRecorder() { korvflash::setBoxPresenter(nullptr); }

    QStringList texts() const
    {
        QStringList all;
        for (const auto& box : shown)
            all << box.text;
        return all;
    }

    QList<korvflash::FlashBox> shown;
    std::function<void(const korvflash::FlashBox&)> onShow;
};

// A device that never reaches hidapi: it records what the form sends and
// asks for, and answers with a filled reply.
class FakeDevice : public korvflash::JvHidDevice {
public:
    FakeDevice(quint16 vendor, quint16 product, int featureLength = 256)
        : m_vendor(vendor), m_product(product), m_featureLength(featureLength)
    {
    }
    quint16 vendorId() const override { return m_vendor; }
    quint16 productId() const override { return m_product; }
    int featureReportLength() const override { return m_featureLength; }
    int setFeature(const quint8* data, int length) override
    {
        sent << QByteArray(reinterpret_cast<const char*>(data), length);
        return length;
    }
    int getFeature(quint8* data, int length) override
    {
        readLengths << length;
        std::fill(data, data + length, reply);
        return length;
    }

    QList<QByteArray> sent;
    QList<int> readLengths;
    quint8 reply = 0xAB;

private:
    quint16 m_vendor;
    quint16 m_product;
    int m_featureLength;
};

struct FormWidgets {
    explicit FormWidgets(QWidget* form)
        : Label60(form->findChild<QLabel*>("Label60"))
        , Label2(form->findChild<QLabel*>("Label2"))
        , Button8(form->findChild<QPushButton*>("Button8"))
        , RadioButton1(form->findChild<QRadioButton*>("RadioButton1"))
        , RadioButton2(form->findChild<QRadioButton*>("RadioButton2"))
        , RadioButton3(form->findChild<QRadioButton*>("RadioButton3"))
        , Timer1(form->findChild<QTimer*>("Timer1"))
    {
    }
    QLabel* Label60;
    QLabel* Label2;
    QPushButton* Button8;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QTimer* Timer1;

    // The window is back to idle: WAIT hidden, the button and the poll
    // timer on, the device choice free.
    bool idle() const
    {
        return !Label2->isVisible() && Button8->isEnabled() && Button8->text() == "reflash"
            && Timer1->isActive() && RadioButton1->isEnabled();
    }
};

} // namespace flashtest
