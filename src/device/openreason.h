#pragma once

#include "usb/hidbackend.h"

// Why an amplifier was not opened, in words for the traces ("no permission").
inline const char* openFailureText(HidOpenError why)
{
    switch (why) {
    case HidOpenError::None: return "opened";
    case HidOpenError::NotPresent: return "not present";
    case HidOpenError::NoPermission: return "no permission";
    case HidOpenError::Busy: return "another amplifier is open in this program";
    case HidOpenError::Failed: return "present, but the open failed";
    case HidOpenError::Held: return "held by another program";
    }
    return "unknown reason";
}
