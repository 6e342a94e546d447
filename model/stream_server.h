#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "model/qserver.h"

class NodeTable;

// What a whole document reads or writes: its information record only, its
// tweaks and node tree, or everything (the mode of every file load).
enum class DocumentMode : int32_t {
    kInformation = 0,
    kTree = 1,
    kAll = 2,
};

// What Read and Write are given beside the stream. A node gets the
// document's node table, through which links resolve and are written by id;
// the document gets its mode. Tweaks, the tweaker and the trigger bank get
// nothing. An empty context has no table and the mode kAll.
class StreamContext {
  public:
    StreamContext() = default;
    StreamContext(std::nullptr_t) {}
    StreamContext(NodeTable* nodes) : nodes_(nodes) {}
    StreamContext(DocumentMode mode) : mode_(mode) {}

    NodeTable* Nodes() const { return nodes_; }
    DocumentMode Mode() const { return mode_; }

  private:
    NodeTable* nodes_ = nullptr;
    DocumentMode mode_ = DocumentMode::kAll;
};

// The facet of an object that reads and writes itself in a texture
// definition file. Read and Write return a read status: 0 nothing reported,
// 2 fatal, otherwise the message group that holds the problems.
class StreamServer : public QServer {
  public:
    StreamServer* GetStreamServer() override { return this; }

    virtual ~StreamServer() = default;
    virtual int32_t Read(std::istream& stream, StreamContext context);
    virtual int32_t Write(std::ostream& stream, StreamContext context);

    // Set by the report scope that brackets this object's blocks.
    int32_t StatusWord() const { return statusWord_; }
    void SetStatusWord(int32_t status) { statusWord_ = status; }
    int32_t* StatusWordSlot() { return &statusWord_; }

  private:
    int32_t statusWord_ = 0;
};
