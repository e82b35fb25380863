#pragma once

#include <QByteArray>
#include <QMetaType>

// The byte buffer passed between the transport classes and the device objects: an
// implicitly shared byte array (value semantics, cheap copies). It crosses threads in
// queued signals, so it is registered with the meta-type system under the name
// "UCharBuffer" (registerUsbMetaTypes, called at start-up and by every DataTransfer).
using UCharBuffer = QByteArray;

// Registers "UCharBuffer" and "CmdCode" with the meta-type system. Idempotent and
// thread-safe; call it before the first transfer object exists.
void registerUsbMetaTypes();
