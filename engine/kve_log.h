#pragma once

#include <cstdint>
#include <string>

#include "engine/kve_interface.h"

// The two paths to the installed error callback: the direct path, used where
// a KVE_Instance is at hand (it is the object), and the process logger for
// every other subsystem (object none). With no callback installed every
// message is dropped. Both paths may be used from many threads at once.

class QMLogBase {
  public:
    virtual ~QMLogBase();
    virtual void Log(int32_t severity, std::string source, std::string message) = 0;
};

class KVE_Log : public QMLogBase {
  public:
    // Hands the message to the installed callback with object none.
    void Log(int32_t severity, std::string source, std::string message) override;
};

// The installed callback, or null.
KVE_ErrorCallback KVE_GetErrorCallback();

// The process logger: null before start-up, after a failed start-up and after
// the process-exit action has run.
QMLogBase* KVE_GetLogger();

// Records logger as the process logger (start-up and exit only); returns the
// one it replaces, which the caller then owns.
QMLogBase* KVE_SetLogger(QMLogBase* logger);

// The direct path: calls the callback, if installed, with the four parts.
void KVE_ReportDirect(void* object, int32_t severity, const char* source, const char* message);

// The logger path for subsystems without an instance: drops the message when
// there is no logger or no callback. Never throws.
void KVE_LogMessage(int32_t severity, const std::string& source, const std::string& message);
