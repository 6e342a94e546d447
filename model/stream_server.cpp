/*
 * The default stream facet transfers nothing and reports status 0.
 */
#include "model/stream_server.h"

int32_t StreamServer::Read(std::istream&, StreamContext) {
    return 0;
}

int32_t StreamServer::Write(std::ostream&, StreamContext) {
    return 0;
}
