#pragma once

#include <cstdint>
#include <iosfwd>

#include "fileformat/value_text.h"

class DataFlow;
class DFbool;
class DFcolor;
class DFfloat;
class DFint;
class DFpercent;
class DFstring;
class HookupServer;
class NodeTable;

// Controls that may be linked to another node. A linked control's value is
//   Link_To <id> | <interface name>
// where id is the producer's number in the document's node table (0 is the
// document itself) and the name, which may hold spaces, runs to the end of
// the line. The context is what the reading node passes on to its holders'
// ListInterfaces and Link (its link context).

// 1 when the value is not a link, 0 when the link was made, otherwise the
// status of the post that reported the problem (level 2, code 6):
//   "<name>, Invalid link target label - <id>"   no node with that id; a
//        "Link_To" without an id or without a name shows the id -1
//   "<name>, cannot create '<interface>' link to specified link target"
//   "<name>, Unknown problem creating link"      the producer refused
// each cut to 255 characters. On a problem the holder stays as it was,
// except that a refused hookup leaves it unlinked.
int32_t ParseLink(const char* line, const char* name, DataFlow* holder, NodeTable* table,
                  HookupServer* context);

// The label, then "Link_To ", the producer's id in the table (-1 when it is
// not there), " | " and the name of the linked interface (nothing when the
// producer no longer lists it). Returns 0 (2 only when memory ran out).
int32_t WriteLink(std::ostream& stream, const char* name, DataFlow* holder, const NodeTable* table,
                  HookupServer* context, int indent = kValueIndent);

// Linkable readers: a link line links the holder; any other value is read
// with the plain reader of the kind into a temporary that starts at zero
// (0, 0.0, false, NONE, PLANAR_2D, black, fraction 0, empty text), which is
// then set on the holder whether or not it read well. A line for another
// control is reported by MatchWord and changes nothing. Float serves bump.
int32_t ReadLinkedInt(const char* line, const char* name, DFint* holder, NodeTable* table,
                      HookupServer* context);
int32_t ReadLinkedFloat(const char* line, const char* name, DFfloat* holder, NodeTable* table,
                        HookupServer* context);
int32_t ReadLinkedPercent(const char* line, const char* name, DFpercent* holder, NodeTable* table,
                          HookupServer* context);
int32_t ReadLinkedColor(const char* line, const char* name, DFcolor* holder, NodeTable* table,
                        HookupServer* context);
int32_t ReadLinkedBool(const char* line, const char* name, DFbool* holder, NodeTable* table,
                       HookupServer* context);
int32_t ReadLinkedText(const char* line, const char* name, DFstring* holder, NodeTable* table,
                       HookupServer* context);
int32_t ReadLinkedSampling(const char* line, const char* name, DFint* holder, NodeTable* table,
                           HookupServer* context);
int32_t ReadLinkedMapping(const char* line, const char* name, DFint* holder, NodeTable* table,
                          HookupServer* context);

// Linkable writers: the link line when the holder is linked, else the plain
// value line (the same indent). Return 0 (2 only when memory ran out).
int32_t WriteLinkedInt(std::ostream& stream, const char* name, DFint* holder,
                       const NodeTable* table, HookupServer* context, int indent = kValueIndent);
int32_t WriteLinkedFloat(std::ostream& stream, const char* name, DFfloat* holder,
                         const NodeTable* table, HookupServer* context, int indent = kValueIndent);
int32_t WriteLinkedPercent(std::ostream& stream, const char* name, DFpercent* holder,
                           const NodeTable* table, HookupServer* context,
                           int indent = kValueIndent);
int32_t WriteLinkedColor(std::ostream& stream, const char* name, DFcolor* holder,
                         const NodeTable* table, HookupServer* context, int indent = kValueIndent);
int32_t WriteLinkedBool(std::ostream& stream, const char* name, DFbool* holder,
                        const NodeTable* table, HookupServer* context, int indent = kValueIndent);
int32_t WriteLinkedText(std::ostream& stream, const char* name, DFstring* holder,
                        const NodeTable* table, HookupServer* context, int indent = kValueIndent);
int32_t WriteLinkedSampling(std::ostream& stream, const char* name, DFint* holder,
                            const NodeTable* table, HookupServer* context,
                            int indent = kValueIndent);
int32_t WriteLinkedMapping(std::ostream& stream, const char* name, DFint* holder,
                           const NodeTable* table, HookupServer* context,
                           int indent = kValueIndent);
