/*
 * Gives the answers of an object without controls: the description is deleted and changes are
 * ignored.
 */
#include "model/interface_server.h"

#include "model/control_description.h"

ControlDescription* InterfaceServer::DescribeControls(ControlDescription* description) {
    delete description;
    return nullptr;
}

int32_t InterfaceServer::ControlsChanged(ControlDescription*, int32_t) {
    return 0;
}
