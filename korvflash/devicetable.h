#pragma once
// The boards korvflash can rewrite: one row per radio button of the form.

#include <QString>
#include <QtGlobal>
#include <array>

namespace korvflash {

struct DeviceType {
    const char* radioButton;   // object name of the radio button that picks it
    const char* caption;
    quint16 vendorId;
    quint16 productId;
    const char* imageFile;     // read from the working folder
};

const std::array<DeviceType, 3>& deviceTable();

} // namespace korvflash
