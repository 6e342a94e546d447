#pragma once

#include <cstdint>
#include <iosfwd>

#include "model/qserver.h"

// The facet of an object that reads and writes itself in a texture
// definition file. Read and Write return a read status: 0 nothing reported,
// 2 fatal, otherwise the message group that holds the problems.
class StreamServer : public QServer {
  public:
    StreamServer* GetStreamServer() override { return this; }

    virtual ~StreamServer() = default;
    virtual int32_t Read(std::istream& stream, void* context);
    virtual int32_t Write(std::ostream& stream, void* context);

    // Set by the report scope that brackets this object's blocks.
    int32_t StatusWord() const { return statusWord_; }
    void SetStatusWord(int32_t status) { statusWord_ = status; }
    int32_t* StatusWordSlot() { return &statusWord_; }

  private:
    int32_t statusWord_ = 0;
};
