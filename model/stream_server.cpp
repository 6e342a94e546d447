#include "model/stream_server.h"

int32_t StreamServer::Read(std::istream&, void*) {
    return 0;
}

int32_t StreamServer::Write(std::ostream&, void*) {
    return 0;
}
