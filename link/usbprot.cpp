/*
 * Loads hidapi at run time through QLibrary and keeps its functions and the device handle in
 * HidApi; UsbProt runs the request and reply exchange on top of it. open makes the HidApi once,
 * write reopens the device if it is not connected, and exchange sends one feature report and
 * fetches the reply into HidApi's buffer, which read then hands out. Failures set m_failed instead
 * of changing write's return value, so the caller judges the reply by its contents. Calls go open,
 * then write, then read.
 */
#include "link/usbprot.h"

#include "base/log.h"
#include "base/seams.h"

#include <QLibrary>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <exception>

// Shared by every HidApi and logged after each successful load.
int HidApi::loadCounter = 0;

namespace {
void printAndFlush(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}
}

HidApi::HidApi()
{
    // The application folder, never the folder whoever started us stands in.
    QLibrary library(appDir() + QStringLiteral("/hidapi"));
    // On failure every function pointer stays null, so loaded() is false and openDevice refuses.
    if (!library.load()) {
        logLine(QStringLiteral("LibUsb not loaded: ") + library.fileName());
        return;
    }
    logLine(QStringLiteral("Lib loaded: ") + library.fileName());
    hid_open = reinterpret_cast<OpenFn>(library.resolve("hid_open"));
    hid_close = reinterpret_cast<CloseFn>(library.resolve("hid_close"));
    hid_set_nonblocking = reinterpret_cast<SetNonblockingFn>(library.resolve("hid_set_nonblocking"));
    hid_send_feature_report = reinterpret_cast<SendFeatureFn>(library.resolve("hid_send_feature_report"));
    hid_get_feature_report = reinterpret_cast<GetFeatureFn>(library.resolve("hid_get_feature_report"));
    ++loadCounter;
    logLine(QStringLiteral("hid_counter = ") + QString::number(loadCounter));
}

bool HidApi::loaded() const
{
    // All five entries are needed; any one that failed to resolve counts as not loaded.
    return hid_open && hid_close && hid_set_nonblocking && hid_send_feature_report && hid_get_feature_report;
}

bool HidApi::openDevice(uint16_t vendorId, uint16_t productId)
{
    if (!loaded())
        return false;
    device = hid_open(vendorId, productId, nullptr);
    if (!device)
        return false;
    connected = true;
    hid_set_nonblocking(device, 1);
    return true;
}

void HidApi::closeDevice()
{
    // Cleared first, so the next write tries to open the device again.
    connected = false;
    if (device && hid_close)
        hid_close(device);
    device = nullptr;
}

UsbProt::UsbProt(QObject* parent, uint16_t vendorId, uint16_t productId)
    : QObject(parent)
    , m_vendorId(vendorId)
    , m_productId(productId)
{
}

UsbProt::~UsbProt()
{
    if (m_hid)
        m_hid->closeDevice();
}

int UsbProt::open()
{
    // One HidApi per UsbProt: a second open gives -1 even when the first found no device, and a
    // write then retries openDevice on the HidApi already made.
    if (m_hid)
        return -1;
    m_hid = std::make_unique<HidApi>();
    if (m_hid->openDevice(m_vendorId, m_productId)) {
        printAndFlush("USB connected\n\n");
        return 0;
    }
    printAndFlush("NO USB\n\n");
    return -2;
}

int UsbProt::close()
{
    // Does not touch the device; gives -1 whenever open has been called.
    return m_hid ? -1 : 0;
}

int UsbProt::write(const uint8_t* data, uint8_t length)
{
    if (!m_hid)
        return -1;
    // If open found no device, each later write tries to find it again.
    if (!m_hid->connected) {
        try {
            logLine(QStringLiteral("USB device not found, try to find"));
            if (!m_hid->openDevice(m_vendorId, m_productId)) {
                m_failed = true;
                return -1;
            }
        } catch (...) {
            m_failed = true;
            return -1;
        }
    }
    // 253 is the 256-byte report less the report ID and the lead bytes FF 01.
    if (length > maxRequest || (length > 0 && !data))
        return -2;
    try {
        return exchange(data, length);
    } catch (...) {
        // The device is left as it is; the caller sees the buffer the failed
        // exchange left behind and rejects it by its check byte.
        m_failed = true;
        return 0;
    }
}

int UsbProt::exchange(const uint8_t* data, uint8_t length)
{
    // Byte 0 is report ID 0, bytes 1 and 2 are FF 01, and the request starts at byte 3: the
    // request 10 20 goes out as 00 FF 01 10 20 followed by zeros.
    auto& report = m_hid->buffer;
    report.fill(0);
    report[1] = 0xFF;
    report[2] = 0x01;
    std::copy_n(data, length, report.begin() + 3);
    const int sent = m_hid->hid_send_feature_report(m_hid->device, report.data(), report.size());
    // Byte 0 = 0 asks for report ID 0.
    report.fill(0);
    // After a failed send nothing is read, and the buffer stays all zeros.
    if (sent < 0) {
        m_failed = true;
        return 0;
    }
    // Gives the board time to prepare its reply before the report is fetched.
    QThread::msleep(pauseMs);
    if (m_hid->hid_get_feature_report(m_hid->device, report.data(), report.size()) < 0) {
        // Zeroed so that a partly filled reply is never handed out.
        report.fill(0);
        m_failed = true;
    }
    // Always 0: failure shows only through m_failed and the buffer.
    return 0;
}

void UsbProt::read(const uint8_t*& data, uint16_t& length)
{
    // Without a link the caller still gets a whole report, all zeros.
    static const std::array<uint8_t, HidApi::reportSize> noReport{};
    // The fallback has the same size as the live buffer, so callers always get 256 bytes.
    data = m_hid ? m_hid->buffer.data() : noReport.data();
    length = HidApi::reportSize;
}
