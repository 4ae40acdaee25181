/*
 * Replaces out-of-range stored periods with their defaults and lazily builds the one shared
 * configuration record.
 */
#include "link/deviceconfig.h"

uint16_t DeviceConfig::periodOrDefault(long long stored, uint16_t fallback)
{
    if (stored < 1 || stored > 64000)
        return fallback;
    return static_cast<uint16_t>(stored);
}

DeviceConfig& sharedDeviceConfig()
{
    static DeviceConfig config;
    return config;
}
