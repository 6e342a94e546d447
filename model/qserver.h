#pragma once

class HookupServer;
class StreamServer;
class InterfaceServer;

// Root of every served object: answers which facets it offers.
class QServer {
  public:
    virtual HookupServer* GetHookupServer() { return nullptr; }
    // No class of the system answers this facet.
    virtual void* GetReservedFacet() { return nullptr; }
    virtual StreamServer* GetStreamServer() { return nullptr; }
    virtual InterfaceServer* GetInterfaceServer() { return nullptr; }

  protected:
    QServer() = default;
    QServer(const QServer&) = default;
    QServer& operator=(const QServer&) = default;
    ~QServer() = default;
};
