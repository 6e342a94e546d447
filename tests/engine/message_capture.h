/*
 * The callback signature has no room for a user pointer, so the store and its mutex are static and
 * shared by all captures. Use one capture at a time: a second would empty the store, and the first
 * to be destroyed would remove the callback for both. The mutex lets messages arrive from several
 * threads.
 */
#pragma once

// Installs an error callback for the life of the object and records every
// message it receives.

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/kve_interface.h"

struct CapturedMessage {
    const void* object;
    int32_t severity;
    std::string source;
    std::string message;

    friend bool operator==(const CapturedMessage&, const CapturedMessage&) = default;
    friend std::ostream& operator<<(std::ostream& out, const CapturedMessage& m) {
        return out << "{" << m.object << ", " << m.severity << ", \"" << m.source << "\", \""
                   << m.message << "\"}";
    }
};

class MessageCapture {
  public:
    MessageCapture() {
        Clear();
        KVE_SetErrorCallback(&Receive);
    }
    ~MessageCapture() { KVE_SetErrorCallback(nullptr); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // Returns and forgets what arrived so far.
    std::vector<CapturedMessage> Take() {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<CapturedMessage> taken;
        // Swapping empties the store and hands over its contents under one lock, so no message is
        // lost or returned twice.
        taken.swap(Store());
        return taken;
    }
    void Clear() { Take(); }

  private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<CapturedMessage>& Store() {
        static std::vector<CapturedMessage> store;
        return store;
    }
    static void Receive(void* object, int32_t severity, const char* source, const char* message) {
        std::lock_guard<std::mutex> lock(Mutex());
        // The texts are copied into strings here, so they outlast the call.
        Store().push_back({object, severity, source, message});
    }
};
