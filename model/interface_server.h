#pragma once

#include <cstdint>

#include "model/qserver.h"

class ControlDescription;

// The facet that describes an object's controls to the outside and hears
// when they were changed from there.
class InterfaceServer : public QServer {
  public:
    InterfaceServer* GetInterfaceServer() override { return this; }

    virtual ~InterfaceServer() = default;
    // Takes the description, appends one entry per control and returns it;
    // returns none, after deleting whatever description it holds, when there
    // is nothing to describe or an entry cannot be added. The base has no
    // controls.
    virtual ControlDescription* DescribeControls(ControlDescription* description);
    // Called after control values were changed from outside; entryIndex
    // names the changed entry of the description.
    virtual int32_t ControlsChanged(ControlDescription* description, int32_t entryIndex);

  protected:
    InterfaceServer() = default;
    InterfaceServer(const InterfaceServer&) = default;
    InterfaceServer& operator=(const InterfaceServer&) = default;
};
