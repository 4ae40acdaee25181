#pragma once
// korvflash's HID layer: a device controller that lists the plugged HID
// devices and hands each to an enumeration handler, and the devices it finds,
// which send and read feature reports. hidapi is loaded at run time from the
// program's own folder; without it no device is ever found.

#include <QByteArray>
#include <QLibrary>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korvflash {

class JvHidDevice {
public:
    virtual ~JvHidDevice() = default;
    virtual quint16 vendorId() const = 0;
    virtual quint16 productId() const = 0;
    // The length of the device's feature reports in bytes.
    virtual int featureReportLength() const = 0;
    // The name the system lists the device under (its path); empty when
    // unknown. Two entries with one name are one device.
    virtual QString name() const { return QString(); }
    // Its USB serial number; empty when it has none. It stays when the
    // board restarts, where the name may change.
    virtual QString serialNumber() const { return QString(); }
    // Send and read a feature report (byte 0 is the report ID); both give the
    // number of bytes moved, or -1 when the transfer failed.
    virtual int setFeature(const quint8* data, int length) = 0;
    virtual int getFeature(quint8* data, int length) = 0;
};

struct HidapiFunctions;

class JvHidDeviceController : public QObject {
    Q_OBJECT
public:
    // Called once for each plugged device; returning false ends the
    // enumeration early.
    using EnumerateHandler = std::function<bool(const std::shared_ptr<JvHidDevice>& device, int index)>;

    // `libraryPath` is hidapi without prefix and suffix ("<folder>/hidapi").
    explicit JvHidDeviceController(const QString& libraryPath, QObject* parent = nullptr);
    ~JvHidDeviceController() override;

    static QString defaultLibraryPath();

    bool isLoaded() const { return m_api != nullptr; }
    QString loadError() const { return m_loadError; }
    // The library file looked for ("<folder>/libhidapi.so").
    QString libraryFile() const;

    // Called once per enumeration with every listed device, before
    // OnEnumerate meets them one by one: for a handler that must see the
    // whole list before it sends anything (which plugged board is which).
    using ListedHandler = std::function<void(const std::vector<std::shared_ptr<JvHidDevice>>& devices)>;

    EnumerateHandler OnEnumerate;
    ListedHandler OnListed;

    // Lists the plugged devices, hands the list to OnListed and calls
    // OnEnumerate for each, in the same order; returns how
    // many were plugged. hidapi's hidraw backend lists a device once per
    // top-level usage, all under one path: such entries are one device, met
    // once. Devices opened during the enumeration are closed when it ends,
    // so an unplugged board leaves no stale handle behind.
    int Enumerate();

private:
    void loadLibrary(const QString& libraryPath);

    QLibrary m_library;
    QString m_libraryPath;
    std::unique_ptr<HidapiFunctions> m_api;
    QString m_loadError;
    bool m_initialised = false;
};

} // namespace korvflash
