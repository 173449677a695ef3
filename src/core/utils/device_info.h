#pragma once

#include <QString>

class Preferences;

// The installation's identity: a version 4 UUID made once and kept in the preferences. It goes
// to the server with every tenant request and into the diagnostics; signing out keeps it.
class DeviceInfo
{
public:
    static constexpr const char *preferenceKey = "veltano_device_id";

    // Reads the stored id, or makes and stores a new one when there is none (or it is empty).
    // Run once at start-up, before anything reads deviceId(). A failure of the preferences
    // reaches the caller and leaves the id held so far.
    static void init(Preferences &preferences);
    // The id for this process; empty until init() has run.
    static const QString &deviceId();

private:
    static QString s_deviceId;
};
