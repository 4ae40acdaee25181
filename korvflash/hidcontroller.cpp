/*
 * Loads hidapi at run time into a table of function pointers, and wraps each enumerated entry in a
 * device that opens its path lazily at the first feature transfer. Enumerate lists every HID
 * device, drops repeated paths, passes the whole list to OnListed and then each device to
 * OnEnumerate, and finally retires them all so later transfers fail. Without the required
 * functions m_api stays null and Enumerate finds nothing.
 */
#include "hidcontroller.h"

#include "featurereport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSet>

#include <hidapi/hidapi.h>

namespace korvflash {

// Filled by loadLibrary: the six required pointers are all set before the table is kept, while
// init and exit may stay null.
struct HidapiFunctions {
    int (*init)() = nullptr;
    int (*exit)() = nullptr;
    hid_device_info* (*enumerate)(unsigned short, unsigned short) = nullptr;
    void (*freeEnumeration)(hid_device_info*) = nullptr;
    hid_device* (*openPath)(const char*) = nullptr;
    void (*close)(hid_device*) = nullptr;
    int (*sendFeatureReport)(hid_device*, const unsigned char*, size_t) = nullptr;
    int (*getFeatureReport)(hid_device*, unsigned char*, size_t) = nullptr;
};

namespace {

// One plugged device as an enumeration found it; opened by its path at the
// first transfer and closed when the enumeration is over.
class HidapiDevice : public JvHidDevice {
public:
    // Copies the path and serial out of the hidapi entry, so the device stays valid after the
    // enumeration list is freed; a null pointer gives an empty value.
    HidapiDevice(const HidapiFunctions& api, const hid_device_info& info)
        : m_api(api)
        , m_path(info.path ? QByteArray(info.path) : QByteArray())
        , m_serial(info.serial_number ? QString::fromWCharArray(info.serial_number) : QString())
        , m_vendorId(info.vendor_id)
        , m_productId(info.product_id)
    {
    }
    ~HidapiDevice() override { close(); }

    QString name() const override { return QString::fromLocal8Bit(m_path); }
    QString serialNumber() const override { return m_serial; }
    QByteArray path() const { return m_path; }
    quint16 vendorId() const override { return m_vendorId; }
    quint16 productId() const override { return m_productId; }
    // hidapi cannot tell a device's report lengths; the boards' feature
    // reports are 256 bytes long.
    int featureReportLength() const override { return kReportSize; }

    int setFeature(const quint8* data, int length) override
    {
        // A failed open or a non-positive length gives -1 without calling hidapi.
        if (!open() || length <= 0)
            return -1;
        return m_api.sendFeatureReport(m_handle, data, size_t(length));
    }

    int getFeature(quint8* data, int length) override
    {
        if (!open() || length <= 0)
            return -1;
        return m_api.getFeatureReport(m_handle, data, size_t(length));
    }

    // Closes the handle for good: the device object may outlive its
    // enumeration, but it reaches the board only during one.
    void retire()
    {
        close();
        m_retired = true;
    }

private:
    void close()
    {
        if (m_handle)
            m_api.close(m_handle);
        m_handle = nullptr;
    }

    // Opens at most once per handle, never after retire and never for an empty path.
    bool open()
    {
        if (!m_handle && !m_retired && !m_path.isEmpty())
            m_handle = m_api.openPath(m_path.constData());
        return m_handle != nullptr;
    }

    // Refers to the controller's table; after retire the handle stays null, so the destructor
    // makes no call through it.
    const HidapiFunctions& m_api;
    QByteArray m_path;
    QString m_serial;
    quint16 m_vendorId;
    quint16 m_productId;
    hid_device* m_handle = nullptr;
    bool m_retired = false;
};

template <class F>
bool resolve(QLibrary& library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

} // namespace

JvHidDeviceController::JvHidDeviceController(const QString& libraryPath, QObject* parent)
    : QObject(parent)
{
    loadLibrary(libraryPath);
}

JvHidDeviceController::~JvHidDeviceController()
{
    // hid_exit is called only when hid_init was found and returned 0.
    if (m_api && m_initialised && m_api->exit)
        m_api->exit();
}

QString JvHidDeviceController::defaultLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/hidapi");
}

QString JvHidDeviceController::libraryFile() const
{
    // QFileInfo::path drops the last component, so "/opt/x/hidapi" gives "/opt/x/libhidapi.so".
    return QFileInfo(m_libraryPath).path() + QStringLiteral("/libhidapi.so");
}

void JvHidDeviceController::loadLibrary(const QString& libraryPath)
{
    m_libraryPath = libraryPath;
    m_library.setFileName(libraryPath);
    if (!m_library.load()) {
        m_loadError = m_library.errorString();
        qWarning().noquote() << QStringLiteral("hidapi not loaded: ") + m_loadError;
        return;
    }
    auto api = std::make_unique<HidapiFunctions>();
    const bool complete = resolve(m_library, "hid_enumerate", api->enumerate)
        && resolve(m_library, "hid_free_enumeration", api->freeEnumeration)
        && resolve(m_library, "hid_open_path", api->openPath)
        && resolve(m_library, "hid_close", api->close)
        && resolve(m_library, "hid_send_feature_report", api->sendFeatureReport)
        && resolve(m_library, "hid_get_feature_report", api->getFeatureReport);
    // On a missing function m_api stays null, so isLoaded is false and Enumerate returns 0.
    if (!complete) {
        m_loadError = QStringLiteral("hidapi lacks a function: ") + m_library.errorString();
        qWarning().noquote() << m_loadError;
        return;
    }
    // Optional: hid_enumerate initialises the library itself when needed.
    resolve(m_library, "hid_init", api->init);
    resolve(m_library, "hid_exit", api->exit);
    m_initialised = api->init && api->init() == 0;
    m_api = std::move(api);
}

int JvHidDeviceController::Enumerate()
{
    if (!m_api)
        return 0;
    std::vector<std::shared_ptr<HidapiDevice>> found;
    QSet<QByteArray> paths;
    // Vendor and product 0 make hidapi list every HID device.
    hid_device_info* list = m_api->enumerate(0, 0);
    for (const hid_device_info* info = list; info; info = info->next) {
        auto device = std::make_shared<HidapiDevice>(*m_api, *info);
        // Entries with an empty path are never treated as repeats.
        if (!device->path().isEmpty() && paths.contains(device->path()))
            continue;
        paths.insert(device->path());
        found.push_back(std::move(device));
    }
    if (list)
        m_api->freeEnumeration(list);

    const std::vector<std::shared_ptr<JvHidDevice>> devices(found.begin(), found.end());
    if (OnListed)
        OnListed(devices);
    for (size_t i = 0; i < devices.size(); ++i) {
        // A false return stops the loop; the remaining devices are still retired below.
        if (OnEnumerate && !OnEnumerate(devices[i], int(i)))
            break;
    }
    // Handlers may keep their shared pointers, but every transfer through a retired device returns
    // -1.
    for (const auto& device : found)
        device->retire();
    // Counts distinct devices, including those a handler stopped before.
    return int(devices.size());
}

} // namespace korvflash
