// The simulated libhidapi.so: hidapi's C functions over the board models,
// and the simstand_* control functions with which tests and the simstand
// program plug boards, inject faults and read back what the boards received.
//
// Only the hid_* and simstand_* symbols leave this library (hidden visibility
// and -Bsymbolic), so its board classes never meet the copies that a test
// executable links itself.

#pragma GCC visibility push(default)
#include <hidapi/hidapi.h>
#include "simstand_api.h"
#pragma GCC visibility pop

#include "board.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

struct hid_device_ {
    int device = 0;
    std::string path;   // the board's path when it was opened
    int plugging = 0;   // the board's plugging when it was opened
    bool nonblocking = false;
};

namespace {

using sim::Bytes;

struct QueuedReply {
    Bytes bytes;
    bool wholeReport = false;   // exact report bytes, not a status to frame
};

struct SimDevice {
    int number = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string kind;
    std::string path;
    int paths = 1;               // how many paths it has been listed under
    std::string serial;          // its USB serial number; empty: none
    int listOrder = 0;           // enumerations list the lowest first
    bool away = false;           // unlisted for a moment, its node kept
    bool pulledOut = false;      // cable out: off the bus, its node gone
    int plugging = 0;            // counts its cables pulled out: a handle of
                                 // an earlier plugging is dead for good
    std::unique_ptr<sim::Board> board;
    bool plugged = true;
    int listings = 1;            // entries in an enumeration, one path

    int fault = SIMSTAND_FAULT_NONE;
    int faultTimes = 0;          // < 0: every exchange
    int unplugAfter = 0;         // 0: never
    int newPathAfter = 0;        // reports until it moves; 0: never
    bool newPathDue = false;     // moves at the next enumeration
    std::deque<QueuedReply> queued;

    Bytes pending;               // what the next read gets
    int pendingLength = 0;       // -1: the read fails
    Bytes previous;              // the report before `pending`

    std::vector<Bytes> reports;
    int reads = 0;
    std::vector<double> reportTimes;   // monotonic seconds, one per report
    std::vector<double> readTimes;     // and one per read
    int openHandles = 0;
    bool lastNonblocking = false;
};

struct Stand {
    std::mutex mutex;
    std::map<int, SimDevice> devices;
    int nextNumber = 1;
    int firstListOrder = 0;      // the order of the board listed first
    bool configured = false;
    // A stand driven from another process (the line "remote" in
    // simstand.conf): the commands it appends to one file, and every report
    // the boards receive written to another. Empty: not driven that way.
    std::string commandsPath;
    std::streamoff commandsRead = 0;
    std::ofstream journal;
};

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Stand& stand()
{
    static Stand s;
    return s;
}

SimDevice* findDevice(int number)
{
    auto it = stand().devices.find(number);
    return it == stand().devices.end() ? nullptr : &it->second;
}

bool onBus(const SimDevice& device)
{
    return device.plugged && !device.away && !device.pulledOut && device.board->onBus();
}

SimDevice* pluggedDevice(int number)
{
    SimDevice* device = findDevice(number);
    return device && onBus(*device) ? device : nullptr;
}

int plugLocked(uint16_t vendorId, uint16_t productId, const std::string& kind)
{
    std::string chosen = kind;
    if (chosen.empty()) {
        const sim::BoardType* type = sim::findBoardTypeByIds(vendorId, productId);
        chosen = type ? type->kind : "echo";
    }
    const sim::BoardType* type = sim::findBoardType(chosen);
    if (!type)
        return -1;
    if (vendorId == 0 && productId == 0) {
        vendorId = type->vendorId;
        productId = type->productId;
    }
    SimDevice device;
    device.number = stand().nextNumber++;
    device.vendorId = vendorId;
    device.productId = productId;
    device.kind = chosen;
    device.path = "sim-hid-" + std::to_string(device.number);
    device.serial = "SIM" + std::to_string(device.number);
    device.listOrder = device.number;
    device.board = type->make();
    device.pending.assign(sim::kReportSize, 0);
    device.pendingLength = int(sim::kReportSize);
    device.previous = device.pending;
    const int number = device.number;
    stand().devices.emplace(number, std::move(device));
    return number;
}

// The folder this library was loaded from: a person's stand lists its boards
// in "simstand.conf" there (written by the simstand program).
std::string libraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&libraryFolder), &info) || !info.dli_fname)
        return std::string();
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Lines "usb <kind> [<vendor id> <product id>]" (IDs in hex), each maybe
// followed by lines "input <name> <value>" for that board; '#' starts a
// comment. Without the file the stand starts empty, as tests want it.
void configureLocked()
{
    if (stand().configured)
        return;
    stand().configured = true;
    std::ifstream file(libraryFolder() + "/simstand.conf");
    std::string line;
    int last = -1;
    while (std::getline(file, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string link, kind, vendor, product;
        if (words >> link && link == "remote") {
            const std::string folder = libraryFolder();
            stand().commandsPath = folder + "/simstand.commands";
            stand().journal.open(folder + "/simstand.journal", std::ios::app);
            continue;
        }
        if (link.empty() || !(words >> kind))
            continue;
        if (link == "input") {
            double value = 0;
            SimDevice* device = findDevice(last);
            if (device && words >> value)
                device->board->setInput(kind, value);
            continue;
        }
        if (link != "usb")
            continue;
        words >> vendor >> product;
        const auto hex = [](const std::string& text) { return uint16_t(std::strtoul(text.c_str(), nullptr, 16)); };
        last = plugLocked(hex(vendor), hex(product), kind);
    }
}

void applyCommandLocked(const std::string& line);

// The whole lines appended to the commands file since the last look.
void applyRemoteCommandsLocked()
{
    Stand& s = stand();
    if (s.commandsPath.empty())
        return;
    std::ifstream file(s.commandsPath, std::ios::binary);
    if (!file || !file.seekg(s.commandsRead))
        return;
    std::string line;
    while (std::getline(file, line) && !file.eof()) {
        s.commandsRead += std::streamoff(line.size() + 1);
        applyCommandLocked(line);
    }
}

std::unique_lock<std::mutex> lockStand()
{
    std::unique_lock<std::mutex> lock(stand().mutex);
    configureLocked();
    applyRemoteCommandsLocked();
    return lock;
}

wchar_t* copyWide(const std::string& text)
{
    auto* wide = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    for (size_t i = 0; i < text.size(); ++i)
        wide[i] = wchar_t(static_cast<unsigned char>(text[i]));
    return wide;
}

bool matches(const SimDevice& device, unsigned short vendorId, unsigned short productId)
{
    return onBus(device) && (vendorId == 0 || device.vendorId == vendorId)
        && (productId == 0 || device.productId == productId);
}

void moveToNewPath(SimDevice& device)
{
    device.path = "sim-hid-" + std::to_string(device.number) + "-" + std::to_string(++device.paths);
    device.board->movedToNewPath();
}

hid_device* openHandle(SimDevice& device)
{
    ++device.openHandles;
    device.lastNonblocking = false;
    auto* handle = new hid_device_;
    handle->device = device.number;
    handle->path = device.path;
    handle->plugging = device.plugging;
    return handle;
}

int takeFault(SimDevice& device)
{
    if (device.fault == SIMSTAND_FAULT_NONE || device.faultTimes == 0)
        return SIMSTAND_FAULT_NONE;
    const int fault = device.fault;
    if (device.faultTimes > 0 && --device.faultTimes == 0)
        device.fault = SIMSTAND_FAULT_NONE;
    return fault;
}

Bytes statusReport(const Bytes& status)
{
    Bytes report(sim::kReportSize, 0);
    report[1] = 0x01;
    std::copy_n(status.begin(), std::min(status.size(), sim::kReportSize - 2), report.begin() + 2);
    return report;
}

// The board answers the report it was sent; the answer, bent by a scripted
// reply or a fault, waits for the host's next read.
void exchange(SimDevice& device, const Bytes& sent)
{
    Bytes report = device.board->answerReport(sent);
    report.resize(sim::kReportSize, 0);
    size_t statusSize = device.board->lastStatusSize();
    int length = int(sim::kReportSize);
    if (!device.queued.empty()) {
        QueuedReply queued = std::move(device.queued.front());
        device.queued.pop_front();
        if (queued.wholeReport) {
            length = int(queued.bytes.size());
            report = queued.bytes;
            statusSize = 0;
        } else {
            report = statusReport(queued.bytes);
            statusSize = std::min(queued.bytes.size(), sim::kReportSize - 2);
        }
    }
    switch (takeFault(device)) {
    case SIMSTAND_FAULT_BAD_CRC8:
        report[statusSize > 0 ? 1 + statusSize : 2] ^= 0xFF;
        break;
    case SIMSTAND_FAULT_ZEROED:
        report.assign(sim::kReportSize, 0);
        break;
    case SIMSTAND_FAULT_SHORT:
        length = int(2 + statusSize / 2);
        report.resize(size_t(length));
        break;
    case SIMSTAND_FAULT_LATE:
        std::swap(report, device.previous);
        device.pending = report;
        device.pendingLength = int(report.size());
        return;
    case SIMSTAND_FAULT_SILENCE:
        length = -1;
        break;
    default:
        break;
    }
    device.previous = report;
    device.pending = report;
    device.pendingLength = length;
}

template <class Action>
int withHandle(hid_device* handle, Action action)
{
    if (!handle)
        return -1;
    auto lock = lockStand();
    SimDevice* device = pluggedDevice(handle->device);
    return device && device->path == handle->path && device->plugging == handle->plugging ? action(*device) : -1;
}

// Every report a board receives, as a line "<device> <bytes in hex>", for
// a remote stand's test to read what each board last received.
void journalLocked(int device, const Bytes& report)
{
    std::ofstream& journal = stand().journal;
    if (!journal.is_open())
        return;
    static const char digits[] = "0123456789abcdef";
    std::string line = std::to_string(device) + ' ';
    for (uint8_t byte : report) {
        line += digits[byte >> 4];
        line += digits[byte & 0x0F];
    }
    journal << line << '\n';
    journal.flush();
}

// The cable pulled out (true) or plugged back in: while out the board is off
// the bus; back in, it is listed under its path with its state, and the
// handles opened before stay dead, as hidraw gives it a new device node.
int pullOutLocked(int number, bool out)
{
    SimDevice* found = findDevice(number);
    if (!found)
        return -1;
    if (out && !found->pulledOut)
        ++found->plugging;
    found->pulledOut = out;
    return 0;
}

// Unlisted for a moment (true) or listed again: its node and the handles
// opened on it stay, unlike a cable pulled out.
int awayLocked(int number, bool away)
{
    SimDevice* found = findDevice(number);
    if (!found)
        return -1;
    found->away = away;
    return 0;
}

int unplugLocked(int number)
{
    SimDevice* found = findDevice(number);
    if (!found)
        return -1;
    found->plugged = false;
    return 0;
}

int setInputLocked(int number, const std::string& name, double value)
{
    SimDevice* found = findDevice(number);
    return found && found->board->setInput(name, value) ? 0 : -1;
}

int setFaultLocked(int number, int fault, int times)
{
    SimDevice* found = findDevice(number);
    if (!found || fault < SIMSTAND_FAULT_NONE || fault > SIMSTAND_FAULT_SEND_FAILS)
        return -1;
    found->fault = fault;
    found->faultTimes = fault == SIMSTAND_FAULT_NONE ? 0 : times;
    return 0;
}

// One line of a remote stand's commands: "pull_out <n> 0|1", "away <n> 0|1",
// "unplug <n>", "fault <n> <fault> <times>", "input <n> <name> <value>".
// Anything else is passed over.
void applyCommandLocked(const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    int number = 0;
    if (!(words >> command >> number))
        return;
    if (command == "pull_out" || command == "away") {
        int on = 0;
        if (!(words >> on))
            return;
        if (command == "pull_out")
            pullOutLocked(number, on != 0);
        else
            awayLocked(number, on != 0);
    } else if (command == "unplug") {
        unplugLocked(number);
    } else if (command == "fault") {
        int fault = 0;
        int times = 0;
        if (words >> fault >> times)
            setFaultLocked(number, fault, times);
    } else if (command == "input") {
        std::string name;
        double value = 0;
        if (words >> name >> value)
            setInputLocked(number, name, value);
    }
}

} // namespace

extern "C" {

int hid_init(void)
{
    lockStand();
    return 0;
}

int hid_exit(void)
{
    return 0;
}

struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    auto lock = lockStand();
    std::vector<const SimDevice*> listed;
    for (auto& entry : stand().devices) {
        if (entry.second.newPathDue) {
            entry.second.newPathDue = false;
            moveToNewPath(entry.second);
        }
        if (matches(entry.second, vendor_id, product_id))
            listed.push_back(&entry.second);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const SimDevice* a, const SimDevice* b) { return a->listOrder < b->listOrder; });
    hid_device_info* first = nullptr;
    hid_device_info** tail = &first;
    for (const SimDevice* entry : listed) {
        const SimDevice& device = *entry;
        for (int listing = 0; listing < device.listings; ++listing) {
            auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
            info->path = strdup(device.path.c_str());
            info->vendor_id = device.vendorId;
            info->product_id = device.productId;
            info->serial_number = device.serial.empty() ? nullptr : copyWide(device.serial);
            info->release_number = 0x0100;
            info->manufacturer_string = copyWide("Korvane simulated stand");
            info->product_string = copyWide(device.kind);
            info->interface_number = -1;
            info->usage = uint16_t(listing + 1);
            info->bus_type = HID_API_BUS_USB;
            *tail = info;
            tail = &info->next;
        }
    }
    return first;
}

void hid_free_enumeration(struct hid_device_info* devs)
{
    while (devs) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

hid_device* hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t* serial_number)
{
    auto lock = lockStand();
    for (auto& entry : stand().devices) {
        SimDevice& device = entry.second;
        // A board off the bus has no device node to open.
        if (device.vendorId != vendor_id || device.productId != product_id || !onBus(device))
            continue;
        if (serial_number) {
            wchar_t* own = copyWide(device.serial);
            const bool same = std::wcscmp(own, serial_number) == 0;
            std::free(own);
            if (!same)
                continue;
        }
        return openHandle(device);
    }
    return nullptr;
}

hid_device* hid_open_path(const char* path)
{
    if (!path)
        return nullptr;
    auto lock = lockStand();
    // As with hid_open: a board off the bus has no device node at its path.
    for (auto& entry : stand().devices)
        if (onBus(entry.second) && entry.second.path == path)
            return openHandle(entry.second);
    return nullptr;
}

void hid_close(hid_device* dev)
{
    if (!dev)
        return;
    {
        auto lock = lockStand();
        if (SimDevice* device = findDevice(dev->device))
            device->openHandles = std::max(0, device->openHandles - 1);
    }
    delete dev;
}

int hid_set_nonblocking(hid_device* dev, int nonblock)
{
    return withHandle(dev, [&](SimDevice& device) {
        dev->nonblocking = nonblock != 0;
        device.lastNonblocking = dev->nonblocking;
        return 0;
    });
}

int hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length)
{
    if (!data || length == 0)
        return -1;
    return withHandle(dev, [&](SimDevice& device) {
        if (device.unplugAfter > 0 && --device.unplugAfter == 0) {
            device.plugged = false;
            return -1;
        }
        if (device.fault == SIMSTAND_FAULT_SEND_FAILS && takeFault(device) == SIMSTAND_FAULT_SEND_FAILS)
            return -1;
        const Bytes sent(data, data + length);
        device.reports.push_back(sent);
        device.reportTimes.push_back(monotonicSeconds());
        journalLocked(device.number, sent);
        exchange(device, sent);
        if (device.newPathAfter > 0 && --device.newPathAfter == 0)
            device.newPathDue = true;
        return int(length);
    });
}

int hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length)
{
    if (!data || length == 0)
        return -1;
    return withHandle(dev, [&](SimDevice& device) {
        ++device.reads;
        device.readTimes.push_back(monotonicSeconds());
        if (device.pendingLength < 0)
            return -1;
        const size_t count = std::min({length, size_t(device.pendingLength), device.pending.size()});
        std::copy_n(device.pending.begin(), count, data);
        return int(count);
    });
}

const wchar_t* hid_error(hid_device* dev)
{
    if (!dev)
        return L"simulated stand";
    return withHandle(dev, [](SimDevice&) { return 0; }) == 0 ? L"Success" : L"device unplugged";
}

void simstand_reset(void)
{
    auto lock = lockStand();
    stand().devices.clear();
}

int simstand_plug(unsigned short vendor_id, unsigned short product_id, const char* kind)
{
    auto lock = lockStand();
    return plugLocked(vendor_id, product_id, kind ? kind : "");
}

int simstand_unplug(int device)
{
    auto lock = lockStand();
    return unplugLocked(device);
}

int simstand_unplug_ids(unsigned short vendor_id, unsigned short product_id)
{
    auto lock = lockStand();
    int count = 0;
    for (auto& entry : stand().devices) {
        SimDevice& device = entry.second;
        if (device.plugged && device.vendorId == vendor_id && device.productId == product_id) {
            device.plugged = false;
            ++count;
        }
    }
    return count;
}

int simstand_unplug_after(int device, int reports)
{
    auto lock = lockStand();
    SimDevice* found = pluggedDevice(device);
    if (!found || reports < 1)
        return -1;
    found->unplugAfter = reports;
    return 0;
}

int simstand_plugged(int device)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    return found ? int(found->plugged) : -1;
}

int simstand_set_listings(int device, int count)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found || count < 1)
        return -1;
    found->listings = count;
    return 0;
}

int simstand_new_path(int device)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found)
        return -1;
    moveToNewPath(*found);
    return 0;
}

int simstand_new_path_after(int device, int reports)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found || reports < 1)
        return -1;
    found->newPathAfter = reports;
    found->newPathDue = false;
    return 0;
}

int simstand_set_serial(int device, const char* serial)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found)
        return -1;
    found->serial = serial ? serial : "";
    return 0;
}

int simstand_list_first(int device)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found)
        return -1;
    found->listOrder = --stand().firstListOrder;
    return 0;
}

int simstand_away(int device, int away)
{
    auto lock = lockStand();
    return awayLocked(device, away != 0);
}

int simstand_pull_out(int device, int out)
{
    auto lock = lockStand();
    return pullOutLocked(device, out != 0);
}

int simstand_path(int device, char* buffer, int size)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found || !buffer || size <= int(found->path.size()))
        return -1;
    std::memcpy(buffer, found->path.c_str(), found->path.size() + 1);
    return int(found->path.size());
}

int simstand_fault(int device, int fault, int times)
{
    auto lock = lockStand();
    return setFaultLocked(device, fault, times);
}

static int queueReply(int device, const unsigned char* bytes, int length, bool wholeReport)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found || length < 0 || (length > 0 && !bytes) || length > int(sim::kReportSize))
        return -1;
    found->queued.push_back({Bytes(bytes, bytes + length), wholeReport});
    return 0;
}

int simstand_queue_reply(int device, const unsigned char* status, int length)
{
    return queueReply(device, status, length, false);
}

int simstand_queue_report(int device, const unsigned char* report, int length)
{
    return queueReply(device, report, length, true);
}

int simstand_report_count(int device)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    return found ? int(found->reports.size()) : -1;
}

int simstand_report(int device, int index, unsigned char* buffer, int size)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found || index < 0 || index >= int(found->reports.size()))
        return -1;
    const Bytes& report = found->reports[size_t(index)];
    if (buffer && size > 0)
        std::copy_n(report.begin(), std::min(report.size(), size_t(size)), buffer);
    return int(report.size());
}

int simstand_read_count(int device)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    return found ? found->reads : -1;
}

static int timeOf(int device, int index, double* seconds, std::vector<double> SimDevice::*times)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    if (!found || !seconds || index < 0 || index >= int(((*found).*times).size()))
        return -1;
    *seconds = ((*found).*times)[size_t(index)];
    return 0;
}

int simstand_report_time(int device, int index, double* seconds)
{
    return timeOf(device, index, seconds, &SimDevice::reportTimes);
}

int simstand_read_time(int device, int index, double* seconds)
{
    return timeOf(device, index, seconds, &SimDevice::readTimes);
}

void simstand_clear_log(int device)
{
    auto lock = lockStand();
    if (SimDevice* found = findDevice(device)) {
        found->reports.clear();
        found->reads = 0;
        found->reportTimes.clear();
        found->readTimes.clear();
    }
}

int simstand_open_handles(int device)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    return found ? found->openHandles : -1;
}

int simstand_nonblocking(int device)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    return found ? int(found->lastNonblocking) : -1;
}

int simstand_set_input(int device, const char* name, double value)
{
    auto lock = lockStand();
    return name ? setInputLocked(device, name, value) : -1;
}

int simstand_value(int device, const char* name, double* value)
{
    auto lock = lockStand();
    SimDevice* found = findDevice(device);
    double out = 0;
    if (!found || !name || !value || !found->board->value(name, out))
        return -1;
    *value = out;
    return 0;
}

} // extern "C"
