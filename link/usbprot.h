#pragma once
// The USB HID link to one board, found by its vendor and product ID. One
// exchange is a 256-byte feature report out (00 FF 01, the request, zeros),
// a 10 ms pause and a 256-byte feature report in. hidapi is loaded at run
// time from the application folder, so Korvane starts without it.

#include <QObject>
#include <array>
#include <cstdint>
#include <memory>

struct hid_device_;

// The hidapi functions Korvane uses, resolved by name from the library, the
// report buffer and the device. The function entries stay empty when the
// library could not be loaded; nothing calls through an empty entry.
struct HidApi {
    using OpenFn = hid_device_* (*)(unsigned short vendorId, unsigned short productId, const wchar_t* serial);
    using CloseFn = void (*)(hid_device_* device);
    using SetNonblockingFn = int (*)(hid_device_* device, int nonblock);
    using SendFeatureFn = int (*)(hid_device_* device, const unsigned char* data, size_t length);
    using GetFeatureFn = int (*)(hid_device_* device, unsigned char* data, size_t length);

    static constexpr int reportSize = 256;

    OpenFn hid_open = nullptr;
    CloseFn hid_close = nullptr;
    SetNonblockingFn hid_set_nonblocking = nullptr;
    SendFeatureFn hid_send_feature_report = nullptr;
    GetFeatureFn hid_get_feature_report = nullptr;
    std::array<uint8_t, reportSize> buffer{};
    bool connected = false;
    hid_device_* device = nullptr;

    // Loads "<application folder>/hidapi" (it stays loaded for the rest of the
    // run) and resolves the five functions; logs the outcome.
    HidApi();
    bool loaded() const;
    // The first device with these IDs, switched to non-blocking mode.
    bool openDevice(uint16_t vendorId, uint16_t productId);
    void closeDevice();

    // How many times a link found the library, over the whole process.
    static int loadCounter;
};

class UsbProt : public QObject {
    Q_OBJECT
public:
    UsbProt(QObject* parent, uint16_t vendorId, uint16_t productId);
    ~UsbProt() override;

    // 0 device open; -1 open was called before; -2 no library or no device.
    int open();
    // -1 when open was called before, else 0; the device is released only
    // when the UsbProt is destroyed.
    int close();

    // One exchange: 0 after it (whatever the device did), -1 when the device
    // was not open and could not be opened again, -2 for a request longer
    // than 253 bytes (nothing is sent).
    int write(const uint8_t* data, uint8_t length);

    // Whether a feature report failed to go out or to come in on this
    // link's device (or the device could not be opened again): a board
    // pulled out leaves a handle that fails from then on, also once the
    // board is back, so the link carries nothing until it is opened anew.
    // A failed exchange leaves the report all zeros, and the one after a
    // failed send is not read: what came in would answer an earlier request.
    bool failed() const { return m_failed; }

    // The report the last exchange received: always the whole buffer, 256
    // bytes (zeros before any exchange). Valid until the next write or the
    // destruction of the UsbProt.
    void read(const uint8_t*& data, uint16_t& length);

    static constexpr int maxRequest = HidApi::reportSize - 3;
    static constexpr int pauseMs = 10;

private:
    int exchange(const uint8_t* data, uint8_t length);

    uint16_t m_vendorId;
    uint16_t m_productId;
    std::unique_ptr<HidApi> m_hid;
    bool m_failed = false;
};
